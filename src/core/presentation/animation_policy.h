#pragma once

namespace orsel {

// Whether the platform lets the application animate. Animations that are off still reach their
// end state at once and still report that they finished.
[[nodiscard]] bool animationsEnabled();

// Tests pin the answer; nothing else calls it.
void overrideAnimationsEnabled(bool enabled);

}  // namespace orsel
