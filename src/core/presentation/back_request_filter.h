#pragma once

#include <QObject>
#include <QPointer>

namespace orsel {

class Navigator;
class OverlayHost;

// Turns Esc, Alt+Left and the mouse back button inside scope into a back request: the top
// overlay layer closes first, otherwise the navigator's top route is asked.
class BackRequestFilter final : public QObject {
    Q_OBJECT

public:
    BackRequestFilter(QWidget* scope, Navigator* navigator, OverlayHost* overlay);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool belongsToScope(QObject* watched) const;
    bool requestBack();

    QPointer<QWidget> m_scope;
    QPointer<Navigator> m_navigator;
    QPointer<OverlayHost> m_overlay;
};

}  // namespace orsel
