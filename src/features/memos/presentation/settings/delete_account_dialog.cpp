/*
 * Asks for a typed phrase before an account is deleted for good. Each edit of the input runs
 * matchesPhrase(), which locks or unlocks the delete button; a click runs the same check again and
 * then finishes the overlay with true. showDeleteAccountDialog() opens a new dialog, waits for its
 * result and turns the QVariant into an optional bool, so a caller can tell a refusal from a
 * dismissal.
 */
#include "features/memos/presentation/settings/delete_account_dialog.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/overlay_host.h"
#include "core/presentation/widgets/plain_text_label.h"
#include "features/memos/presentation/sheets/confirm_dialog_style.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace orsel {
namespace {

// Both the placeholder and the comparison use this text, so they agree. The instruction label
// spells the phrase out itself and must be changed along with it.
const QString kPhrase = QStringLiteral("계정 삭제");

}  // namespace

DeleteAccountDialog::DeleteAccountDialog(QWidget* parent) : ConfirmDialogCard(parent)
{
    const ConfirmDialogStyle& style = kConfirmDialogStyle;
    setObjectName(QStringLiteral("deleteAccountDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(style.paddingSide, style.paddingTop, style.paddingSide, style.paddingBottom);
    layout->setSpacing(0);

    QLabel* title =
        plainTextLabel(QStringLiteral("계정을 삭제할까요?"), style.titleSize, QFont::Bold, style.title, this);
    title->setObjectName(QStringLiteral("deleteAccountDialogTitle"));
    layout->addWidget(title);
    layout->addSpacing(style.messageGap);
    layout->addWidget(
        plainTextLabel(QStringLiteral("나만의 메모와 혼자 관리 중인 공간은 삭제됩니다. 공유 공간에 작성한 "
                                      "메모는 “탈퇴한 사용자”의 기록으로 남아요. 이 작업은 되돌릴 수 "
                                      "없어요."),
                       style.messageSize, QFont::Normal, style.message, this));
    layout->addSpacing(style.messageGap);
    layout->addWidget(plainTextLabel(QStringLiteral("계속하려면 아래에 “계정 삭제”를 입력하세요."), style.messageSize,
                                     QFont::Medium, style.title, this));
    layout->addSpacing(10);
    m_confirmation = new QLineEdit(this);
    m_confirmation->setObjectName(QStringLiteral("deleteAccountConfirmationInput"));
    m_confirmation->setPlaceholderText(kPhrase);
    m_confirmation->setFixedHeight(style.buttonHeight);
    layout->addWidget(m_confirmation);

    m_delete = addButtons(layout, {QStringLiteral("cancelDeleteAccount"), QStringLiteral("영구 삭제"),
                                   QStringLiteral("confirmDeleteAccount"), true});
    m_delete->setEnabled(false);
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (matchesPhrase(m_confirmation->text()))
            OverlayHost::finish(this, true);
    });

    connect(m_confirmation, &QLineEdit::textChanged, this,
            [this](const QString& typed) { m_delete->setEnabled(matchesPhrase(typed)); });
}

bool DeleteAccountDialog::matchesPhrase(const QString& typed)
{
    // Only outer spaces are ignored: " 계정 삭제 " passes, while "계정삭제" without the inner space does
    // not.
    return typed.trimmed() == kPhrase;
}

void DeleteAccountDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The focus waits for the event loop, until the show event has been handled. With the input as
    // the timer's context, the call is dropped if the input is destroyed first.
    QTimer::singleShot(0, m_confirmation, [input = m_confirmation] { input->setFocus(Qt::OtherFocusReason); });
}

QCoro::Task<std::optional<bool>> showDeleteAccountDialog(QWidget* context)
{
    OverlayHost* host = OverlayHost::of(context);
    // Without a host nothing is shown, and the answer equals that of a dismissed dialog: none is
    // never a consent.
    if (!host)
        co_return std::nullopt;
    const std::optional<QVariant> result = co_await host->showDialog(new DeleteAccountDialog);
    if (!result)
        co_return std::nullopt;
    co_return result->toBool();
}

}  // namespace orsel
