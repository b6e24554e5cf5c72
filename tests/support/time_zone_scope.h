#pragma once

#include <QByteArray>

namespace orsel::test {

// Switches the process's local zone for the life of the object (TZ plus tzset) and restores it.
class TimeZoneScope final {
public:
    explicit TimeZoneScope(const char* zone);
    ~TimeZoneScope();
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

}  // namespace orsel::test
