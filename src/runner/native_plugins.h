#pragma once

#include "engine_embedding.h"

namespace orsel {

// Hands every native plugin the engine's registrar for its name, always in the same order, so
// that the channels the application library listens on exist before its first frame.
void RegisterNativePlugins(orsel_engine* engine);

}  // namespace orsel
