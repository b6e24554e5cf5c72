/*
 * Keeps a stack of routes in m_routes and shows its last entry through a QStackedLayout. Routes
 * pushed over the first close through popTop(), which drops the entry, shows the one below,
 * completes the result and then emits routesChanged. A back request must pass the top route's
 * guard before it gets that far.
 */
#include "core/presentation/navigator.h"

#include "core/presentation/app_theme.h"

#include <QStackedLayout>

#include <algorithm>

namespace orsel {

Navigator::Navigator(QWidget* parent) : QWidget(parent), m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("navigator"));
    m_stack->setContentsMargins(0, 0, 0, 0);
}

Navigator::~Navigator()
{
    for (auto& route : std::exchange(m_routes, {}))
        route.result.complete();
}

Navigator* Navigator::of(const QWidget* widget)
{
    for (const QWidget* current = widget; current; current = current->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(const_cast<QWidget*>(current)))
            return navigator;
    }
    return nullptr;
}

void Navigator::setFirstRoute(QWidget* route, BackGuard guard)
{
    while (m_routes.size() > 1)
        popTop(std::nullopt);
    if (!m_routes.empty()) {
        Route first = std::move(m_routes.front());
        m_routes.clear();
        if (first.widget) {
            m_stack->removeWidget(first.widget);
            first.widget->deleteLater();
        }
        first.result.complete();
    }
    m_routes.push_back(Route{route, std::move(guard), {}});
    m_stack->addWidget(route);
    m_stack->setCurrentWidget(route);
    Q_EMIT routesChanged();
}

PendingResult<QVariant> Navigator::push(QWidget* route, BackGuard guard)
{
    PendingResult<QVariant> result;
    applyThemeStyleSheet(route);
    m_routes.push_back(Route{route, std::move(guard), result});
    m_stack->addWidget(route);
    m_stack->setCurrentWidget(route);
    route->setFocus();
    Q_EMIT routesChanged();
    return result;
}

void Navigator::setBackGuard(const QWidget* widget, BackGuard guard)
{
    for (Route& route : m_routes) {
        // Any widget inside the route will do, so a nested screen can register its own guard; when
        // no route matches, the guard is dropped.
        if (route.widget && (route.widget == widget || route.widget->isAncestorOf(widget))) {
            route.guard = std::move(guard);
            return;
        }
    }
}

void Navigator::pop(QVariant result)
{
    if (m_routes.size() > 1)
        popTop(std::move(result));
}

void Navigator::popToFirst()
{
    while (m_routes.size() > 1)
        popTop(std::nullopt);
}

void Navigator::popThrough(const QWidget* route)
{
    // Without this check an unknown route would match nothing and the loop would close everything
    // above the first. With A, B and C pushed over the first route, popThrough(B) closes C and
    // then B.
    if (!isOpen(route))
        return;
    while (m_routes.size() > 1) {
        const bool last = m_routes.back().widget == route;
        popTop(std::nullopt);
        if (last)
            return;
    }
}

// The start offset is 0 for an empty vector and 1 otherwise, so it stays in range. A null route is
// refused because the QPointer of a destroyed route would compare equal to it.
bool Navigator::isOpen(const QWidget* route) const
{
    // The first route is never closed by a pop, so it does not count here.
    return route && std::any_of(m_routes.begin() + std::min<std::size_t>(1, m_routes.size()), m_routes.end(),
                                [route](const Route& each) { return each.widget == route; });
}

bool Navigator::requestBack()
{
    if (m_routes.empty())
        return false;
    // Called through a copy, because the guard may replace itself or close its route while it
    // runs.
    const BackGuard guard = m_routes.back().guard;
    if (guard && !guard())
        return true;
    // A pop cannot close the first route, so false leaves the request to the caller.
    if (m_routes.size() <= 1)
        return false;
    popTop(std::nullopt);
    return true;
}

QWidget* Navigator::currentRoute() const
{
    return m_routes.empty() ? nullptr : m_routes.back().widget.data();
}

void Navigator::popTop(std::optional<QVariant> result)
{
    Route route = std::move(m_routes.back());
    m_routes.pop_back();
    // The widget may have been destroyed elsewhere, which leaves the QPointer null. deleteLater()
    // lets a route be closed from one of its own handlers.
    if (route.widget) {
        m_stack->removeWidget(route.widget);
        route.widget->hide();
        route.widget->deleteLater();
    }
    if (!m_routes.empty() && m_routes.back().widget)
        m_stack->setCurrentWidget(m_routes.back().widget);
    route.result.complete(std::move(result));
    Q_EMIT routesChanged();
}

}  // namespace orsel
