#pragma once

#include <QCoroTask>
#include "features/memos/presentation/sheets/confirm_dialog_card.h"

#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;

namespace orsel {

// The last question before an account is deleted: the user types the phrase "계정 삭제" to
// unlock "영구 삭제". Closes with true (delete) or false (cancel).
class DeleteAccountDialog final : public ConfirmDialogCard {
    Q_OBJECT

public:
    explicit DeleteAccountDialog(QWidget* parent = nullptr);

    // The typed text, trimmed, is the phrase exactly.
    [[nodiscard]] static bool matchesPhrase(const QString& typed);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_confirmation = nullptr;
    QPushButton* m_delete = nullptr;
};

// Opens a fresh dialog over context's window: true, false, or none when it was dismissed.
QCoro::Task<std::optional<bool>> showDeleteAccountDialog(QWidget* context);

}  // namespace orsel
