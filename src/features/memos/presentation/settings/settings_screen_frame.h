#pragma once

#include <QString>
#include <QVariant>

#include <optional>

class QVBoxLayout;
class QWidget;

namespace orsel {

class CenteredScrollColumn;
class ScreenAppBar;

// The frame every settings screen stands in: its ground, and the top bar with the title and a
// back button that closes the screen (and whatever was opened over it).
struct SettingsScreenFrame {
    QVBoxLayout* layout = nullptr;
    ScreenAppBar* bar = nullptr;

    struct Names {
        QString pageKey;
        QString title;
        QString backToolTip;
        QString backKey;
    };

    // Builds the frame into page, which gets pageKey as its key; the body goes into layout.
    static SettingsScreenFrame build(QWidget* page, const Names& names);
    // The body of a form screen: a column of the settings' width, centred in what scrolls under
    // the bar, its pieces laid out without spacing of their own.
    CenteredScrollColumn* addFormColumn(QWidget* page) const;
    // Closes page with result when it is the top route; a second tap finds it gone.
    static void closeWith(QWidget* page, QVariant result);
};

// What a closed route answered, when it answered a T.
template <typename T> [[nodiscard]] std::optional<T> routeResultAs(const std::optional<QVariant>& result)
{
    if (!result || !result->canConvert<T>())
        return std::nullopt;
    return result->value<T>();
}

}  // namespace orsel
