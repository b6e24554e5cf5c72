#pragma once

#include "features/memos/presentation/settings/settings_page_fields.h"
#include "features/memos/presentation/shared/memo_screen_services.h"

#include <QSet>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace orsel {

// "차단한 사용자": the users the signed-in user has blocked, each with its own unblocking. Loads
// when it opens, again after every successful unblock and on the retry button.
class BlockedUsersPage final : public QWidget {
    Q_OBJECT

public:
    BlockedUsersPage(MemoScreenServicesPtr services, BlockedUsersFields fields, QWidget* parent = nullptr);

    [[nodiscard]] const QSet<QString>& unblockingUserIds() const { return m_unblockingUserIds; }

    void load();
    QCoro::Task<> unblock(BlockedUser user);

private:
    enum class LoadState { pending, failed, done };

    QCoro::Task<> runLoad(int generation);
    void rebuild();
    [[nodiscard]] QWidget* userRow(const BlockedUser& user, QWidget* parent);
    [[nodiscard]] bool isShown() const;

    MemoScreenServicesPtr m_services;
    BlockedUsersFields m_fields;
    LoadState m_state = LoadState::pending;
    QList<BlockedUser> m_users;
    int m_loadGeneration = 0;
    QSet<QString> m_unblockingUserIds;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QWidget* m_content = nullptr;
};

}  // namespace orsel
