/*
 * Saves TZ, sets the new zone and later restores it, calling tzset each time so the C library
 * rereads it; nested scopes must end in reverse order.
 */
#include "time_zone_scope.h"

#include <ctime>

#include <cstdlib>

namespace orsel::test {

TimeZoneScope::TimeZoneScope(const char* zone)
{
    if (const char* previous = std::getenv("TZ")) {
        m_previous = previous;
        m_hadPrevious = true;
    }
    setenv("TZ", zone, 1);
    tzset();
}

TimeZoneScope::~TimeZoneScope()
{
    if (m_hadPrevious)
        setenv("TZ", m_previous.constData(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace orsel::test
