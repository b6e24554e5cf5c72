// The one exported symbol of the application library, called by the host program.
#include "main/application_entry.h"

extern "C" __attribute__((visibility("default"))) int orsel_app_main()
{
    return orsel::runApplication();
}
