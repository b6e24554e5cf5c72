#pragma once

#include "features/memos/presentation/shared/memo_screen_services.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace orsel {

class MemoInboxPageState;

// "설정": inviting members, the notification settings, the account and blocked-user pages and the
// service pages. It keeps no fields of its own: it draws from its inbox's state, again each time
// it is shown and whenever the gate hands the inbox new fields, so it never calls into a store or
// gate that replaced the one it was opened with, and it closes, with everything opened from it,
// when that inbox goes.
class SettingsPage final : public QWidget {
    Q_OBJECT

public:
    // The page closes when state is destroyed.
    SettingsPage(MemoScreenServicesPtr services, const MemoInboxPageState& state, QWidget* parent = nullptr);

    // Draws the rows again from the inbox's state.
    void refresh();
    // Closes this page and whatever was opened over it.
    void closeWithPagesAbove();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void addUsageSection(QWidget* parent, QVBoxLayout* column);
    void addServiceSection(QWidget* parent, QVBoxLayout* column);
    [[nodiscard]] bool canInvite() const;
    void inviteMembers();
    void openNotificationSettings();
    void openAccountManagement();
    void openBlockedUsers();
    void openServicePage(QString path);

    MemoScreenServicesPtr m_services;
    const MemoInboxPageState& m_state;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_content;
    bool m_inboxGone = false;
    bool m_closing = false;
};

}  // namespace orsel
