#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

namespace orsel {

struct DisplayInfo {
    QRect visibleArea;  // logical pixels, without task bars
};

// The displays and the pointer, for placing the window.
class ScreenInfo {
public:
    virtual ~ScreenInfo() = default;
    [[nodiscard]] virtual DisplayInfo primaryDisplay() const = 0;
    [[nodiscard]] virtual QList<DisplayInfo> allDisplays() const = 0;
    [[nodiscard]] virtual QPoint cursorPosition() const = 0;
};

}  // namespace orsel
