#pragma once

#include "core/platform/app_update_service.h"

#include <QWidget>

#include <memory>

namespace orsel {

// Wraps the application's home and checks for an update once after the first frame. Shows its
// child unchanged: on this platform the check never finds anything.
class AppUpdateGate final : public QWidget {
    Q_OBJECT

public:
    explicit AppUpdateGate(QWidget* child, QWidget* parent = nullptr);

    [[nodiscard]] QWidget* child() const { return m_child; }
    [[nodiscard]] bool hasChecked() const { return m_checked; }

private:
    QCoro::Task<> checkForUpdate();

    QWidget* m_child = nullptr;
    std::unique_ptr<AndroidAppUpdateService> m_service;
    bool m_checked = false;
};

}  // namespace orsel
