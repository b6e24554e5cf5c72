# Compile-time settings of the application; nothing is read at run time.
set(APP_ENV "development" CACHE STRING "Environment name: development, dev, production or prod")
set(SUPABASE_URL "" CACHE STRING "Backend project address")
set(SUPABASE_PUBLISHABLE_KEY "" CACHE STRING "Backend publishable client key")
set(ORSEL_PRODUCTION_SUPABASE_URL "" CACHE STRING "Production backend address, provided by the person building")
set(ORSEL_PRODUCTION_SUPABASE_PUBLISHABLE_KEY "" CACHE STRING "Production publishable key, provided by the person building")
set(ORSEL_SERVICE_WEB_URL "" CACHE STRING "Web address under which /terms, /privacy and /support are served")

# The service pages open in the user's browser: only a secure address is accepted.
string(STRIP "${ORSEL_SERVICE_WEB_URL}" _orsel_service_web_url)
if(NOT _orsel_service_web_url STREQUAL "" AND NOT _orsel_service_web_url MATCHES "^https://[^/?#@]+")
  message(FATAL_ERROR "ORSEL_SERVICE_WEB_URL must be an https address (for instance https://example.com), not \"${ORSEL_SERVICE_WEB_URL}\".")
endif()

set(ORSEL_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in" "${ORSEL_GENERATED_DIR}/core/config/build_settings.h" @ONLY)
