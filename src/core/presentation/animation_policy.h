#pragma once

namespace orsel {

// Whether the platform lets the application animate. Animations that are off reach their end
// state at once, and any that reports its end still reports it.
[[nodiscard]] bool animationsEnabled();

// Tests pin the answer to run both branches; nothing else calls it.
void overrideAnimationsEnabled(bool enabled);

}  // namespace orsel
