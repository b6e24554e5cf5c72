#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace orsel {

// Every JSON text of the system goes through this type: it keeps key order and writes compact text.
using Json = nlohmann::ordered_json;

// Containers nested deeper than this are never read: every JSON text of the system comes from the
// backend, a stored column or a file, and a hostile one could nest thousands of levels, which the
// recursive copies, comparisons and writers of the JSON type would follow down the stack.
inline constexpr int kMaxJsonDepth = 64;

// Parses UTF-8 JSON text; malformed text gives none instead of an exception. An array or object
// that would lie deeper than kMaxJsonDepth levels is left out, as if the text never held it.
[[nodiscard]] std::optional<Json> parseJson(const QString& text);
[[nodiscard]] std::optional<Json> parseJson(const QByteArray& utf8);

// Compact UTF-8 text of a value; invalid UTF-8 inside strings is replaced rather than thrown on.
[[nodiscard]] QString toJsonText(const Json& value);
[[nodiscard]] QByteArray toJsonBytes(const Json& value);

[[nodiscard]] inline Json jsonText(const QString& text)
{
    return text.toStdString();
}
[[nodiscard]] inline Json jsonNullable(const std::optional<QString>& text)
{
    return text ? jsonText(*text) : Json(nullptr);
}

// Readers that tolerate missing keys and wrong types: they answer none.
[[nodiscard]] std::optional<QString> jsonString(const Json& object, const char* key);
[[nodiscard]] std::optional<bool> jsonBool(const Json& object, const char* key);
[[nodiscard]] std::optional<double> jsonNumber(const Json& object, const char* key);
[[nodiscard]] std::optional<qint64> jsonInteger(const Json& object, const char* key);
[[nodiscard]] QString jsonStringOr(const Json& object, const char* key, const QString& fallback);
// The member as it stands, or fallback when object is no object or lacks the key. Unlike
// Json::value it never throws, whatever the outside text made of object.
[[nodiscard]] Json jsonMemberOr(const Json& object, const char* key, Json fallback);

}  // namespace orsel
