#pragma once

#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

namespace orsel {

struct ParsedDateTime;

// A point in time with microsecond precision, held either in UTC or in local time.
// Two values are equal only when instant and zone flag match; ordering looks at the instant alone.
// Calendar parts are read in the value's own zone (the process's local zone for local values).
class DateTime final {
public:
    // Calendar parts of a value in its own zone. weekday: 1 = Monday ... 7 = Sunday.
    struct Parts {
        int year = 1970;
        int month = 1;
        int day = 1;
        int hour = 0;
        int minute = 0;
        int second = 0;
        int millisecond = 0;
        int microsecond = 0;
        int weekday = 4;
    };

    // The years every value of the type can hold with room for arithmetic; text and stored values
    // outside them are refused rather than wrapped around.
    static constexpr int kMinYear = -99'999;
    static constexpr int kMaxYear = 99'999;

    DateTime() = default;

    [[nodiscard]] static DateTime fromMicrosecondsSinceEpoch(std::int64_t microseconds, bool isUtc);
    [[nodiscard]] static DateTime utcFromMicroseconds(std::int64_t microseconds)
    {
        return fromMicrosecondsSinceEpoch(microseconds, true);
    }
    [[nodiscard]] static DateTime localFromMicroseconds(std::int64_t microseconds)
    {
        return fromMicrosecondsSinceEpoch(microseconds, false);
    }

    // Builds a value from calendar parts; out-of-range parts carry over (day 0 is the previous
    // month's last day, month 13 is January of the next year, hour 24 the next day).
    [[nodiscard]] static DateTime local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                        int millisecond = 0, int microsecond = 0);
    [[nodiscard]] static DateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                      int millisecond = 0, int microsecond = 0);

    // The wall clock; prefer an injected clock in code that tests drive.
    [[nodiscard]] static DateTime nowLocal();
    [[nodiscard]] static DateTime nowUtc();

    // Whole seconds since the epoch as the local database keeps them, read back as local time.
    [[nodiscard]] static DateTime fromDatabaseSeconds(std::int64_t seconds);
    // The same for a stored number that may come from anywhere: none outside the supported years.
    [[nodiscard]] static std::optional<DateTime> fromStoredSeconds(std::int64_t seconds);
    [[nodiscard]] std::int64_t toDatabaseSeconds() const;

    // ISO 8601 text: "2026-03-07T09:05:00.000Z"; microseconds only when non-zero; no "Z" for local values.
    [[nodiscard]] QString toIsoText() const;
    // Parses ISO 8601 date-time text with "Z", a numeric offset (both give UTC values) or no zone
    // (a local value). A date alone ("2026-03-07") reads as local midnight. At most nine fraction
    // digits are read (finer than microseconds is dropped). Fails with none.
    [[nodiscard]] static std::optional<DateTime> parse(const QString& text);
    // The same, telling a year outside the supported range apart from text that is no time.
    [[nodiscard]] static ParsedDateTime parseText(const QString& text);

    [[nodiscard]] std::int64_t microsecondsSinceEpoch() const { return m_microseconds; }
    [[nodiscard]] std::int64_t millisecondsSinceEpoch() const;
    [[nodiscard]] bool isUtc() const { return m_isUtc; }

    [[nodiscard]] DateTime toUtc() const { return fromMicrosecondsSinceEpoch(m_microseconds, true); }
    [[nodiscard]] DateTime toLocal() const { return fromMicrosecondsSinceEpoch(m_microseconds, false); }

    [[nodiscard]] DateTime addMicroseconds(std::int64_t microseconds) const;
    [[nodiscard]] DateTime addSeconds(std::int64_t seconds) const { return addMicroseconds(seconds * 1'000'000); }
    // Microseconds from other to this.
    [[nodiscard]] std::int64_t differenceInMicroseconds(const DateTime& other) const
    {
        return m_microseconds - other.m_microseconds;
    }

    [[nodiscard]] Parts parts() const;
    [[nodiscard]] int year() const { return parts().year; }
    [[nodiscard]] int month() const { return parts().month; }
    [[nodiscard]] int day() const { return parts().day; }
    [[nodiscard]] int hour() const { return parts().hour; }
    [[nodiscard]] int minute() const { return parts().minute; }
    [[nodiscard]] int weekday() const { return parts().weekday; }

    [[nodiscard]] bool isBefore(const DateTime& other) const { return m_microseconds < other.m_microseconds; }
    [[nodiscard]] bool isAfter(const DateTime& other) const { return m_microseconds > other.m_microseconds; }
    [[nodiscard]] bool isAtSameMomentAs(const DateTime& other) const { return m_microseconds == other.m_microseconds; }
    [[nodiscard]] std::strong_ordering compareInstant(const DateTime& other) const
    {
        return m_microseconds <=> other.m_microseconds;
    }

    friend bool operator==(const DateTime& a, const DateTime& b)
    {
        return a.m_microseconds == b.m_microseconds && a.m_isUtc == b.m_isUtc;
    }
    friend bool operator<(const DateTime& a, const DateTime& b) { return a.isBefore(b); }
    friend bool operator>(const DateTime& a, const DateTime& b) { return a.isAfter(b); }
    friend bool operator<=(const DateTime& a, const DateTime& b) { return !a.isAfter(b); }
    friend bool operator>=(const DateTime& a, const DateTime& b) { return !a.isBefore(b); }

private:
    DateTime(std::int64_t microseconds, bool isUtc) : m_microseconds(microseconds), m_isUtc(isUtc) {}

    std::int64_t m_microseconds = 0;
    bool m_isUtc = true;
};

using OptionalDateTime = std::optional<DateTime>;

// What parsing a text gave: a value, or none with the reason.
struct ParsedDateTime {
    OptionalDateTime value;
    // The text is a well-formed time whose year lies outside DateTime::kMinYear to kMaxYear.
    bool outOfRange = false;
};

}  // namespace orsel
