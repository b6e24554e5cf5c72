/*
 * Answers whether to animate: a pinned value wins, then the Windows setting, asked anew on each
 * call. If that query fails, or on other platforms, the answer is true.
 */
#include "core/presentation/animation_policy.h"

#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace orsel {
namespace {

std::optional<bool>& overridden()
{
    static std::optional<bool> value;
    return value;
}

}  // namespace

bool animationsEnabled()
{
    if (overridden())
        return *overridden();
#ifdef Q_OS_WIN
    BOOL enabled = TRUE;
    if (SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &enabled, 0))
        return enabled != FALSE;
#endif
    return true;
}

void overrideAnimationsEnabled(bool enabled)
{
    overridden() = enabled;
}

}  // namespace orsel
