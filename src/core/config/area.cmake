# A delivery build is the one handed to users: it starts only with APP_ENV=production.
# Developer builds (debug or optimised, as scripts/run.sh makes) also start in development.
option(ORSEL_DELIVERY_BUILD "Build for delivery: only APP_ENV=production may start" OFF)
if(ORSEL_DELIVERY_BUILD)
  target_compile_definitions(${ORSEL_AREA_TARGET} PRIVATE ORSEL_DELIVERY_BUILD=1)
endif()
