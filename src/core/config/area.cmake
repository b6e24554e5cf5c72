# A delivery build is the one handed to users: it starts only with APP_ENV=production.
# Developer builds (debug or optimised, as scripts/run.sh makes) also start in development.
option(ORSEL_DELIVERY_BUILD "Build for delivery: only APP_ENV=production may start" OFF)
if(ORSEL_DELIVERY_BUILD)
  target_compile_definitions(${ORSEL_AREA_TARGET} PRIVATE ORSEL_DELIVERY_BUILD=1)
endif()

# The backend path needs the sign-in gate, which this build does not have yet: refuse a backend
# configuration now rather than start a program that cannot use it.
string(STRIP "${APP_ENV}" _orsel_env)
string(TOLOWER "${_orsel_env}" _orsel_env)
set(_orsel_backend_given FALSE)
if(NOT "${SUPABASE_URL}" STREQUAL "" OR NOT "${SUPABASE_PUBLISHABLE_KEY}" STREQUAL "")
  set(_orsel_backend_given TRUE)
endif()
if(_orsel_env MATCHES "^(production|prod)$"
   AND (NOT "${ORSEL_PRODUCTION_SUPABASE_URL}" STREQUAL "" OR NOT "${ORSEL_PRODUCTION_SUPABASE_PUBLISHABLE_KEY}" STREQUAL ""))
  set(_orsel_backend_given TRUE)
endif()
if(_orsel_backend_given)
  message(FATAL_ERROR
    "A backend is configured (SUPABASE_URL, SUPABASE_PUBLISHABLE_KEY or the production project), "
    "but this build cannot sign in yet. Configure a fresh build folder without them to get the demonstration inbox.")
endif()
