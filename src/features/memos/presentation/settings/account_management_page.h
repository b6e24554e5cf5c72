#pragma once

#include "features/memos/presentation/settings/settings_page_fields.h"
#include "features/memos/presentation/shared/memo_screen_services.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace orsel {

class AccountDeletionRun;
class SettingsTile;

// "계정 관리": who is signed in, the profile form, sign-out and the account deletion with its
// ownership transfer. A full-screen route over the settings page.
class AccountManagementPage final : public QWidget {
    Q_OBJECT

public:
    AccountManagementPage(MemoScreenServicesPtr services, AccountPageFields fields, QWidget* parent = nullptr);

    // The shown name: nickname, else full name (both trimmed), else the name the page was given.
    [[nodiscard]] QString displayName() const;
    [[nodiscard]] bool isDeleting() const;
    // A deletion is being asked for (transfer page or dialog open) or runs.
    [[nodiscard]] bool isInDeletionFlow() const;

    QCoro::Task<> editProfile();
    void signOut();
    QCoro::Task<> deleteAccount();

private:
    void refreshHeader();
    void refreshDeletionRow();
    [[nodiscard]] bool isShown() const;
    void deletionFinished(bool deleted);

    MemoScreenServicesPtr m_services;
    AccountPageFields m_fields;
    QString m_fullName;
    QString m_nickname;
    QLabel* m_avatar = nullptr;
    QLabel* m_name = nullptr;
    QPointer<SettingsTile> m_deleteRow;
    QPointer<AccountDeletionRun> m_deletion;
    bool m_askingForDeletion = false;
};

}  // namespace orsel
