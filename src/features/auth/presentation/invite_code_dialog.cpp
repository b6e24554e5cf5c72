/*
 * Builds a dialog that shows one invite code to read, select or copy, and waits until it closes.
 * showInviteCodeDialog finds the overlay that belongs to the caller's context, hands it a new
 * dialog and stays suspended until the overlay is done with it. The constructor lays out the
 * widgets once from kInviteCodeDialogStyle and keeps its own copy of the code, because the options
 * are only borrowed while it runs. After that, copy changes nothing but the look of the copy
 * button.
 */
#include "features/auth/presentation/invite_code_dialog.h"

#include "core/platform/clipboard.h"
#include "core/presentation/app_colors.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/overlay_host.h"
#include "core/presentation/widgets/material_icon_mark.h"
#include "core/presentation/widgets/plain_text_label.h"
#include "features/auth/presentation/invite_code_dialog_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orsel {

InviteCodeDialog::InviteCodeDialog(const InviteCodeDialogOptions& options, Clipboard* clipboard, QWidget* parent)
    : QWidget(parent), m_inviteCode(options.inviteCode), m_clipboard(clipboard)
{
    const InviteCodeDialogStyle& style = kInviteCodeDialogStyle;
    setObjectName(QStringLiteral("inviteCodeDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(style.padding, style.padding, style.padding, style.padding - 4);
    layout->setSpacing(0);

    QLabel* title = plainTextLabel(options.title, style.titleSize, QFont::Bold, style.title, this);
    title->setObjectName(QStringLiteral("inviteCodeDialogTitle"));
    layout->addWidget(title);
    layout->addSpacing(10);
    layout->addWidget(plainTextLabel(options.message, style.messageSize, QFont::Normal, style.message, this));
    layout->addSpacing(18);

    // Plain text keeps a code with markup characters from being read as rich text. The selection
    // flags let the code be marked by mouse or keyboard, apart from the copy button.
    auto* code = new QLabel(this);
    code->setObjectName(QStringLiteral("inviteCodeText"));
    code->setTextFormat(Qt::PlainText);
    code->setText(options.inviteCode);
    code->setAlignment(Qt::AlignCenter);
    code->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont codeFont = appFont(style.codeSize, QFont::Bold);
    // Absolute spacing adds a fixed number of pixels per character and not a percentage: at 3, a
    // code of six characters gets about 18 pixels wider.
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, style.codeLetterSpacing);
    code->setFont(codeFont);
    code->setMinimumHeight(64);
    // The first arg call fills %1 and %2 together; each later call fills the lowest place marker
    // left, so the calls must stay in this order. A codeRadius of 12 becomes "12px".
    code->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: %3px; color: %4; }")
            .arg(cssColor(style.codeBackground), cssColor(style.codeBorder))
            .arg(style.codeRadius)
            .arg(cssColor(style.accent)));
    layout->addWidget(code);
    layout->addSpacing(12);

    auto* note = new QHBoxLayout;
    note->setSpacing(6);
    note->addWidget(new MaterialIconMark(icons::kSchedule, style.note, 16, this));
    note->addWidget(plainTextLabel(QStringLiteral("초대 코드는 24시간 동안 유효해요."), style.noteSize, QFont::Normal,
                                   style.note, this),
                    1);
    layout->addLayout(note);
    layout->addSpacing(20);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    m_copyButton = new QPushButton(QStringLiteral("코드 복사"), this);
    m_copyButton->setObjectName(QStringLiteral("copyInviteCodeButton"));
    m_copyButton->setProperty("kind", QStringLiteral("text"));
    m_copyButton->setIcon(materialIcon(icons::kContentCopy, color(style.accent), 18));
    m_copyButton->setCursor(Qt::PointingHandCursor);
    m_copyButton->setFixedHeight(style.buttonHeight);
    connect(m_copyButton, &QPushButton::clicked, this, &InviteCodeDialog::copy);
    actions->addWidget(m_copyButton);
    auto* confirm = new QPushButton(options.confirmLabel, this);
    confirm->setObjectName(QStringLiteral("inviteCodeConfirmButton"));
    confirm->setProperty("kind", QStringLiteral("filled"));
    confirm->setCursor(Qt::PointingHandCursor);
    // The result is an empty QVariant because showInviteCodeDialog drops it: confirming and
    // dismissing look the same to its caller.
    connect(confirm, &QPushButton::clicked, this, [this] { OverlayHost::finish(this, QVariant()); });
    actions->addWidget(confirm);
    layout->addLayout(actions);
}

// A later click writes the code again, in case something else was copied in between. m_copied
// guards just the change of label and icon, which happens once and is not undone while the dialog
// lives.
void InviteCodeDialog::copy()
{
    const InviteCodeDialogStyle& style = kInviteCodeDialogStyle;
    if (m_clipboard)
        m_clipboard->setText(m_inviteCode);
    if (m_copied)
        return;
    m_copied = true;
    m_copyButton->setText(QStringLiteral("복사했어요"));
    m_copyButton->setIcon(materialIcon(icons::kCheck, color(style.accent), 18));
}

QSize InviteCodeDialog::sizeHint() const
{
    const InviteCodeDialogStyle& style = kInviteCodeDialogStyle;
    // The width is fixed at maxWidth, 380, however short the texts are; the height follows the
    // layout.
    return QSize(style.maxWidth, layout()->sizeHint().height());
}

QCoro::Task<> showInviteCodeDialog(QWidget* context, InviteCodeDialogOptions options, Clipboard* clipboard)
{
    const InviteCodeDialogStyle& style = kInviteCodeDialogStyle;
    OverlayHost* host = OverlayHost::of(context);
    // Without an overlay the task completes at once, and no dialog is created that would need an
    // owner.
    if (!host)
        co_return;
    co_await host->showDialog(new InviteCodeDialog(options, clipboard), options.dismissible, style.radius);
}

}  // namespace orsel
