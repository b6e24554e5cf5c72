#pragma once

#include <QWidget>

#include <functional>

namespace orsel {

// Shown instead of the spaces when the first load of the user's spaces failed: the worded error,
// a retry and a way out.
class SpaceLoadError final : public QWidget {
    Q_OBJECT

public:
    SpaceLoadError(const QString& message, std::function<void()> onRetry, std::function<void()> onSignOut,
                   QWidget* parent = nullptr);
};

}  // namespace orsel
