// Text forms of DateTime: the ISO 8601 writer and a tolerant parser.
#include "core/time/date_time.h"

#include <cstdlib>

namespace orsel {
namespace {

// Pads only; a number longer than the width is kept whole. Negative values must be made positive
// first, since zeros would go before the minus sign.
QString padded(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// Years beyond four digits get a sign and six digits: 2026 stays "2026", 12026 becomes "+012026"
// and -5 becomes "-000005". The parser accepts these forms.
QString yearText(int year)
{
    if (year >= 0 && year <= 9999)
        return padded(year, 4);
    return (year < 0 ? QStringLiteral("-") : QStringLiteral("+")) + padded(std::abs(year), 6);
}

// A small cursor over the text; every reader answers false without moving on a mismatch.
class Reader {
public:
    // Keeps a reference, so the text must outlive the reader.
    explicit Reader(const QString& text) : m_text(text) {}

    bool atEnd() const { return m_position >= m_text.size(); }
    // At the end this gives a null character, which matches no expected separator and is no digit,
    // so callers need no separate end check.
    QChar peek() const { return atEnd() ? QChar() : m_text.at(m_position); }

    bool take(QChar expected)
    {
        if (peek() != expected)
            return false;
        ++m_position;
        return true;
    }

    // Reads up to maxCount digits. With fewer than minCount, value and count stay unchanged but
    // the digits read are consumed, so callers give up on failure.
    bool digits(int minCount, int maxCount, int& value, int* count = nullptr)
    {
        int taken = 0;
        int result = 0;
        // isDigit also accepts digits of other scripts, for which subtracting '0' would give a
        // wrong value; hence the ASCII limit.
        while (taken < maxCount && !atEnd() && peek().isDigit() && peek().unicode() < 128) {
            result = result * 10 + (peek().unicode() - '0');
            ++m_position;
            ++taken;
        }
        if (taken < minCount)
            return false;
        value = result;
        if (count)
            *count = taken;
        return true;
    }

private:
    const QString& m_text;
    qsizetype m_position = 0;
};

// Nanoseconds are the finest a service writes; longer fractions are not a time of any service.
constexpr int kMaxFractionDigits = 9;

bool readFraction(Reader& reader, int& microseconds)
{
    int value = 0;
    int count = 0;
    if (!reader.digits(1, 6, value, &count))
        return false;
    // Scales to six places: ".5" becomes 500000 and ".123" becomes 123000.
    for (int i = count; i < 6; ++i)
        value *= 10;
    // Precision finer than microseconds is dropped.
    int finer = 0;
    int finerCount = 0;
    reader.digits(0, kMaxFractionDigits - 6, finer, &finerCount);
    // A tenth digit refuses the text, while nine are accepted: ".123456789" gives 123456.
    if (finerCount == kMaxFractionDigits - 6 && reader.peek().isDigit())
        return false;
    microseconds = value;
    return true;
}

// Reads "Z", "+09", "+0900" or "+09:00"; answers the offset east of UTC in seconds.
bool readZone(Reader& reader, bool& hasZone, int& offsetSeconds)
{
    hasZone = false;
    offsetSeconds = 0;
    // Text that ends here has no zone, which is valid and makes the value local.
    if (reader.atEnd())
        return true;
    if (reader.take(QLatin1Char('Z')) || reader.take(QLatin1Char('z'))) {
        hasZone = true;
        return true;
    }
    int sign = 0;
    if (reader.take(QLatin1Char('+')))
        sign = 1;
    else if (reader.take(QLatin1Char('-')))
        sign = -1;
    else
        return false;
    int hours = 0;
    int minutes = 0;
    if (!reader.digits(2, 2, hours))
        return false;
    // Colon and minutes are both optional, so the results are deliberately unchecked; without
    // minutes the value stays 0.
    reader.take(QLatin1Char(':'));
    reader.digits(0, 2, minutes);
    if (hours > 23 || minutes > 59)
        return false;
    hasZone = true;
    // "+09:00" gives 32400 and "-05:30" gives -19800.
    offsetSeconds = sign * (hours * 3600 + minutes * 60);
    return true;
}

}  // namespace

QString DateTime::toIsoText() const
{
    // Read once, since each single-part accessor would repeat the whole conversion.
    const Parts p = parts();
    QString text = yearText(p.year) + QLatin1Char('-') + padded(p.month, 2) + QLatin1Char('-') + padded(p.day, 2) +
                   QLatin1Char('T') + padded(p.hour, 2) + QLatin1Char(':') + padded(p.minute, 2) + QLatin1Char(':') +
                   padded(p.second, 2) + QLatin1Char('.') + padded(p.millisecond, 3);
    if (p.microsecond != 0)
        text += padded(p.microsecond, 3);
    if (m_isUtc)
        text += QLatin1Char('Z');
    return text;
}

std::optional<DateTime> DateTime::parse(const QString& input)
{
    return parseText(input).value;
}

// Checks the form from left to right and the year range last, so outOfRange is set only for text
// that is otherwise well formed.
ParsedDateTime DateTime::parseText(const QString& input)
{
    const QString text = input.trimmed();
    Reader reader(text);
    int yearSign = 1;
    if (reader.take(QLatin1Char('-')))
        yearSign = -1;
    else
        reader.take(QLatin1Char('+'));
    int year = 0;
    int month = 0;
    int day = 0;
    if (!reader.digits(4, 6, year) || !reader.take(QLatin1Char('-')) || !reader.digits(2, 2, month) ||
        !reader.take(QLatin1Char('-')) || !reader.digits(2, 2, day))
        return {};
    year *= yearSign;
    // The day is checked against 31 whatever the month, so 2026-02-30 passes and carries over to 2
    // March.
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return {};
    const bool outOfRange = year < kMinYear || year > kMaxYear;

    int hour = 0;
    int minute = 0;
    int second = 0;
    int microsecond = 0;
    bool hasZone = false;
    int offsetSeconds = 0;
    // With a date alone this block is skipped, leaving zero time and no zone: local midnight.
    if (!reader.atEnd()) {
        if (!reader.take(QLatin1Char('T')) && !reader.take(QLatin1Char('t')) && !reader.take(QLatin1Char(' ')))
            return {};
        if (!reader.digits(2, 2, hour) || !reader.take(QLatin1Char(':')) || !reader.digits(2, 2, minute))
            return {};
        if (reader.take(QLatin1Char(':'))) {
            if (!reader.digits(2, 2, second))
                return {};
            if ((reader.take(QLatin1Char('.')) || reader.take(QLatin1Char(','))) && !readFraction(reader, microsecond))
                return {};
        }
        // Hour 24 is let through and carries into the next day.
        if (hour > 24 || minute > 59 || second > 59)
            return {};
        reader.take(QLatin1Char(' '));
        // Anything left after the zone makes the whole text invalid.
        if (!readZone(reader, hasZone, offsetSeconds) || !reader.atEnd())
            return {};
    }

    if (outOfRange)
        return {.value = std::nullopt, .outOfRange = true};
    // Subtracting the offset turns the written time into UTC: 09:05 at +09:00 passes second
    // -32400, which carries back to 00:05.
    if (hasZone)
        return {.value = utc(year, month, day, hour, minute, second - offsetSeconds, 0, microsecond)};
    return {.value = local(year, month, day, hour, minute, second, 0, microsecond)};
}

}  // namespace orsel
