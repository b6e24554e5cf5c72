#pragma once

#include "core/platform/service_page_opener.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace orsel {

class AccentCheckBox;
class BusyButton;
class ModerationController;

// The service terms that a signed-in user accepts before reaching any space. The page never
// navigates: once the acceptance is saved, the terms gate shows what comes next.
class ServiceTermsAcceptancePage final : public QWidget {
    Q_OBJECT

public:
    // The controller outlives the page.
    ServiceTermsAcceptancePage(ModerationController& controller, ServicePageOpener servicePages,
                               QWidget* parent = nullptr);

private:
    void refresh();
    void openServicePage(const QString& path);
    QWidget* pageLink(const QString& label, const QString& key, const QString& path, QWidget* parent);

    QPointer<ModerationController> m_controller;
    ServicePageOpener m_servicePages;
    bool m_agreed = false;

    AccentCheckBox* m_consent = nullptr;
    QLabel* m_error = nullptr;
    BusyButton* m_acceptButton = nullptr;
};

}  // namespace orsel
