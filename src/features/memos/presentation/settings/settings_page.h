#pragma once

#include "features/memos/presentation/settings/settings_page_fields.h"
#include "features/memos/presentation/shared/memo_screen_services.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace orsel {

// "설정": inviting members, the notification settings, the account and blocked-user pages and the
// service pages. It keeps no fields of its own: each time it is shown it reads them again from
// its inbox, so it never calls into a store or gate that replaced the one it was opened with,
// and it closes, with everything opened from it, when that inbox goes.
class SettingsPage final : public QWidget {
    Q_OBJECT

public:
    // The inbox's current fields; none once the inbox is gone.
    using FieldsSource = std::function<std::optional<SettingsPageFields>()>;

    // The page closes when inbox is destroyed.
    SettingsPage(MemoScreenServicesPtr services, FieldsSource fields, QObject* inbox, QWidget* parent = nullptr);

    // Reads the fields again and redraws the rows; closes when there are none.
    void refresh();
    // Closes this page and whatever was opened over it.
    void closeWithPagesAbove();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild(const SettingsPageFields& fields);
    void addUsageSection(const SettingsPageFields& fields, QWidget* parent, QVBoxLayout* column);
    void addServiceSection(QWidget* parent, QVBoxLayout* column);
    void inviteMembers();
    void openNotificationSettings();
    void openAccountManagement();
    void openBlockedUsers();
    void openServicePage(const QString& path);

    MemoScreenServicesPtr m_services;
    FieldsSource m_source;
    std::optional<SettingsPageFields> m_fields;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_content;
    bool m_inboxGone = false;
    bool m_closing = false;
};

}  // namespace orsel
