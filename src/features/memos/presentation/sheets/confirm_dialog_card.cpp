/*
 * Gives confirmation dialogs their common width and button row. A dialog builds its own content
 * first and then calls addButtons, which wires the cancel button to close the overlay with false
 * and hands back the confirm button unconnected. The colours and sizes come from the shared style.
 */
#include "features/memos/presentation/sheets/confirm_dialog_card.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/overlay_host.h"
#include "features/memos/presentation/sheets/confirm_dialog_style.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orsel {

namespace {

QString cancelButtonSheet(const ConfirmDialogStyle& style)
{
    return QStringLiteral(
               "QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: %3px; "
               "font-weight: 600; }")
        .arg(cssColor(style.cancelText), cssColor(style.cancelBorder))
        .arg(style.buttonRadius);
}

QString confirmButtonSheet(const ConfirmDialogStyle& style, bool destructive)
{
    // The places are filled in two passes: the four colours take %1 to %4, then the radius takes
    // %5, the only one left, although %5 stands before %3 in the text.
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %5px; "
                          "font-weight: 700; }"
                          "QPushButton:disabled { background: %3; color: %4; }")
        .arg(cssColor(destructive ? style.destructive : style.accent), cssColor(colors::kWhite),
             cssColor(colors::kButtonDisabled), cssColor(colors::kButtonDisabledText))
        .arg(style.buttonRadius);
}

QPushButton* dialogButton(QWidget* parent, const QString& label, const QString& key, const QString& sheet)
{
    auto* button = new QPushButton(label, parent);
    button->setObjectName(key);
    button->setFixedHeight(kConfirmDialogStyle.buttonHeight);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(sheet);
    return button;
}

}  // namespace

ConfirmDialogCard::ConfirmDialogCard(QWidget* parent) : QWidget(parent) {}

QPushButton* ConfirmDialogCard::addButtons(QVBoxLayout* layout, const Buttons& buttons)
{
    const ConfirmDialogStyle& style = kConfirmDialogStyle;
    layout->addSpacing(style.buttonGap);
    auto* row = new QHBoxLayout;
    row->setSpacing(style.buttonSpacing);
    QPushButton* cancel = dialogButton(this, QStringLiteral("취소"), buttons.cancelKey, cancelButtonSheet(style));
    connect(cancel, &QPushButton::clicked, this, [this] { OverlayHost::finish(this, false); });
    // Both buttons get stretch 1, so they share the row's width equally whatever their labels.
    row->addWidget(cancel, 1);
    QPushButton* confirm =
        dialogButton(this, buttons.confirmLabel, buttons.confirmKey, confirmButtonSheet(style, buttons.destructive));
    row->addWidget(confirm, 1);
    layout->addLayout(row);
    return confirm;
}

QSize ConfirmDialogCard::sizeHint() const
{
    // The width is fixed and only the height follows the content, so a dialog must have its layout
    // installed before the hint is asked for.
    return QSize(kConfirmDialogStyle.maxWidth, layout()->sizeHint().height());
}

}  // namespace orsel
