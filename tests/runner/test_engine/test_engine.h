#pragma once

#include "engine_embedding.h"

#ifdef __cplusplus
extern "C" {
#endif

// The plugin name that a registrar of the test engine was asked for, so that the test plugins can
// record which registrar they were handed.
ORSEL_ENGINE_CALL const char* orsel_test_engine_registrar_name(orsel_engine_registrar* registrar);

#ifdef __cplusplus
}
#endif
