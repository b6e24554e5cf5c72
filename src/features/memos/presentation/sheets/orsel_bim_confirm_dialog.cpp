/*
 * Asks a yes-or-no question in a card and turns the answer into an awaited bool. The show function
 * finds the overlay host for the context, hands it a fresh dialog and suspends until the host
 * delivers a result. The constructor stacks an icon beside the title, then the message, then the
 * button row from the card base. Pressing confirm finishes the overlay with true, which resumes
 * the waiting coroutine.
 */
#include "features/memos/presentation/sheets/orsel_bim_confirm_dialog.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/overlay_host.h"
#include "features/memos/presentation/sheets/confirm_dialog_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orsel {
namespace {

// The rounded square beside the title. The destructive flag is fixed at construction and picks
// ground, glyph and glyph colour together, so the three cannot disagree.
class IconBox final : public QWidget {
public:
    IconBox(bool destructive, QWidget* parent) : QWidget(parent), m_destructive(destructive)
    {
        setObjectName(QStringLiteral("orselBimConfirmIcon"));
        setFixedSize(kConfirmDialogStyle.iconBox, kConfirmDialogStyle.iconBox);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ConfirmDialogStyle& style = kConfirmDialogStyle;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(m_destructive ? style.destructivePale : style.accentPale));
        painter.drawRoundedRect(rect(), style.iconBoxRadius, style.iconBoxRadius);
        paintMaterialIcon(painter, rect(), m_destructive ? icons::kDelete : icons::kInfo,
                          color(m_destructive ? style.destructive : style.accent), style.iconSize);
    }

private:
    bool m_destructive;
};

}  // namespace

OrselBimConfirmDialog::OrselBimConfirmDialog(const ConfirmDialogOptions& options, QWidget* parent)
    : ConfirmDialogCard(parent)
{
    const ConfirmDialogStyle& style = kConfirmDialogStyle;
    setObjectName(QStringLiteral("orselBimConfirmDialog"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(style.paddingSide, style.paddingTop, style.paddingSide, style.paddingBottom);
    // No automatic spacing: each vertical gap is added by hand from the style.
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(style.iconGap);
    // Stretch 0 against the title's 1 leaves the title all the remaining width, and the top
    // alignment keeps the icon at the first line when the title wraps.
    header->addWidget(new IconBox(options.destructive, this), 0, Qt::AlignTop);
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("orselBimConfirmTitle"));
    // Without this the label guesses the format, and a title that looks like markup would be
    // rendered as rich text.
    title->setTextFormat(Qt::PlainText);
    title->setText(options.title);
    title->setWordWrap(true);
    title->setFont(appFont(style.titleSize, QFont::Bold));
    setTextColor(title, style.title);
    header->addWidget(title, 1);
    layout->addLayout(header);

    layout->addSpacing(style.messageGap);
    auto* message = new QLabel(this);
    message->setObjectName(QStringLiteral("orselBimConfirmMessage"));
    message->setTextFormat(Qt::PlainText);
    message->setText(options.message);
    message->setWordWrap(true);
    message->setFont(appFont(style.messageSize));
    setTextColor(message, style.message);
    layout->addWidget(message);

    // An empty confirmKey falls back to the default object name, so the button can be found by
    // name either way.
    QPushButton* confirm =
        addButtons(layout, {QStringLiteral("orselBimConfirmCancel"), options.confirmLabel,
                            options.confirmKey.isEmpty() ? QStringLiteral("orselBimConfirmButton") : options.confirmKey,
                            options.destructive});
    connect(confirm, &QPushButton::clicked, this, [this] { OverlayHost::finish(this, true); });
}

// The context is read only before the suspension. Without an overlay host no dialog is created and
// the answer is false, the same as a refusal.
QCoro::Task<bool> showOrselBimConfirmDialog(QWidget* context, ConfirmDialogOptions options)
{
    OverlayHost* host = OverlayHost::of(context);
    if (!host)
        co_return false;
    const std::optional<QVariant> result = co_await host->showDialog(new OrselBimConfirmDialog(options));
    // Both a missing result and a value that converts to false count as not confirmed.
    co_return result && result->toBool();
}

}  // namespace orsel
