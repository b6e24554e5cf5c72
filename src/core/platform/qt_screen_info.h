/*
 * The ScreenInfo port over Qt, which keeps no copy of the display layout between calls.
 */
#pragma once

#include "core/platform/screen_info.h"

namespace orsel {

class QtScreenInfo final : public ScreenInfo {
public:
    [[nodiscard]] DisplayInfo primaryDisplay() const override;
    [[nodiscard]] QList<DisplayInfo> allDisplays() const override;
    [[nodiscard]] QPoint cursorPosition() const override;
};

}  // namespace orsel
