#pragma once

#include "core/presentation/pending_result.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

class QStackedLayout;

namespace orsel {

// Answers whether its route may be left by a back request; it may act instead (for instance
// clear a selection) and refuse.
using BackGuard = std::function<bool()>;

// The full-screen routes of a window: the first route and the ones pushed over it, each awaited
// for its result. Dialogs and sheets belong to the OverlayHost, not here.
class Navigator final : public QWidget {
    Q_OBJECT

public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // The navigator that shows widget, or null.
    static Navigator* of(const QWidget* widget);

    void setFirstRoute(QWidget* route, BackGuard guard = {});
    PendingResult<QVariant> push(QWidget* route, BackGuard guard = {});
    // Sets the guard of the route that holds widget (a screen registers its own).
    void setBackGuard(const QWidget* widget, BackGuard guard);
    // Closes the top route with result; the first route stays.
    void pop(QVariant result = {});
    void popToFirst();
    // Closes route and every route above it, each without a result; nothing when route is not
    // open (any more).
    void popThrough(const QWidget* route);
    [[nodiscard]] bool isOpen(const QWidget* route) const;
    // Esc, Alt+Left or the mouse back button: asks the top route's guard, then pops. Answers
    // whether the request was taken (also when the guard refused it).
    bool requestBack();

    [[nodiscard]] int depth() const { return static_cast<int>(m_routes.size()); }
    [[nodiscard]] QWidget* currentRoute() const;

Q_SIGNALS:
    void routesChanged();

private:
    struct Route {
        QPointer<QWidget> widget;
        BackGuard guard;
        PendingResult<QVariant> result;
    };

    void popTop(std::optional<QVariant> result);

    QStackedLayout* m_stack = nullptr;
    std::vector<Route> m_routes;
};

}  // namespace orsel
