/*
 * Keeps the tab body's geometry in step with this widget's size and compact flag: a resize and a
 * changed flag both end in place(), which applies the rectangle tabBodyRect computes.
 */
#include "features/memos/presentation/inbox/memo_inbox_body.h"

#include "features/memos/presentation/inbox/inbox_style.h"

#include <QVBoxLayout>

namespace orsel {

MemoInboxBody::MemoInboxBody(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("memoInboxBody"));
    m_tabBody = new QWidget(this);
    m_tabBody->setObjectName(QStringLiteral("memoTabBody"));
    auto* layout = new QVBoxLayout(m_tabBody);
    layout->setContentsMargins(0, 0, 0, 0);
}

QRect MemoInboxBody::tabBodyRect(QSize available, bool compact)
{
    const InboxStyle& style = kInboxStyle;
    const bool wide = available.width() >= style.wideBreakpoint;
    const int columnWidth = wide ? style.columnWidth : available.width();
    const int columnLeft = (available.width() - columnWidth) / 2;
    // A wide body that is compact still gets the narrow inset: at width 1000 the tab body starts
    // at 178 instead of 188.
    const int inset = wide && !compact ? style.wideInset : style.narrowInset;
    // Clamped so that a body smaller than its insets gives an empty size, not a negative one.
    return QRect(columnLeft + inset, 0, qMax(0, columnWidth - 2 * inset),
                 qMax(0, available.height() - style.bottomInset));
}

void MemoInboxBody::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    place();
}

void MemoInboxBody::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void MemoInboxBody::place()
{
    m_tabBody->setGeometry(tabBodyRect(size(), m_compact));
}

}  // namespace orsel
