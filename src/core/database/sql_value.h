#pragma once

#include "core/time/date_time.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace orsel {

// Text that is already UTF-8, bound as it stands: a page of rows converted once is never converted again.
struct Utf8Text {
    QByteArray bytes;
    friend bool operator==(const Utf8Text&, const Utf8Text&) = default;
};

// One value as SQLite stores it. Times travel as whole seconds since the epoch. Utf8Text is stored as
// text and read back as QString.
using SqlValue = std::variant<std::monostate, std::int64_t, double, QString, QByteArray, Utf8Text>;
using SqlArguments = std::vector<SqlValue>;

[[nodiscard]] inline SqlValue sqlValue(std::monostate)
{
    return {};
}
[[nodiscard]] inline SqlValue sqlValue(std::nullopt_t)
{
    return {};
}
[[nodiscard]] inline SqlValue sqlValue(const QString& text)
{
    return text;
}
[[nodiscard]] inline SqlValue sqlValue(const Utf8Text& text)
{
    return text;
}
[[nodiscard]] inline SqlValue sqlValue(const char* text)
{
    return QString::fromUtf8(text);
}
[[nodiscard]] inline SqlValue sqlValue(std::int64_t number)
{
    return number;
}
[[nodiscard]] inline SqlValue sqlValue(int number)
{
    return std::int64_t{number};
}
[[nodiscard]] inline SqlValue sqlValue(double number)
{
    return number;
}
[[nodiscard]] inline SqlValue sqlValue(const DateTime& time)
{
    return time.toDatabaseSeconds();
}
[[nodiscard]] inline SqlValue sqlValue(const SqlValue& value)
{
    return value;
}

template <typename T> [[nodiscard]] SqlValue sqlValue(const std::optional<T>& value)
{
    return value ? sqlValue(*value) : SqlValue{};
}

template <typename... Values> [[nodiscard]] SqlArguments sqlArguments(const Values&... values)
{
    return SqlArguments{sqlValue(values)...};
}

}  // namespace orsel
