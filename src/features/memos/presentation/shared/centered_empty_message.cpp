/*
 * Centres one wrapping text in the room it is given; the label is the only place the text is kept,
 * and message() reads it back from there.
 */
#include "features/memos/presentation/shared/centered_empty_message.h"

#include "core/presentation/app_theme.h"
#include "features/memos/presentation/shared/list_note_style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orsel {

CenteredEmptyMessage::CenteredEmptyMessage(const QString& message, QWidget* parent) : QWidget(parent)
{
    const ListNoteStyle& style = kListNoteStyle;
    setObjectName(QStringLiteral("centeredEmptyMessage"));
    auto* layout = new QVBoxLayout(this);
    // Raises the text by half of this margin: 72 at the bottom moves the centre up by 36.
    layout->setContentsMargins(0, 0, 0, style.emptyMessageBottomSpace);
    m_label = new QLabel(this);
    // Markup in the message is shown as typed.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setText(message);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setFont(appFont(style.emptyMessageSize));
    setTextColor(m_label, style.mutedText);
    layout->addWidget(m_label, 1);
}

QString CenteredEmptyMessage::message() const
{
    return m_label->text();
}

}  // namespace orsel
