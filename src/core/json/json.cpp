/*
 * Parses JSON under a depth limit, writes it back through appendJsonText and reads single members
 * without throwing. The text overloads convert to or from UTF-8 and hand over to the byte
 * versions. The typed readers share one lookup, which answers null for a missing key or a value
 * that is no object, and then check the type before they read.
 */
#include "core/json/json.h"

#include "core/json/json_text_writer.h"

#include <cmath>

namespace orsel {

namespace {

// Whether some bracket of the text opens deeper than the limit; brackets inside strings do not count.
bool nestsDeeperThan(const QByteArray& utf8, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char byte : utf8) {
        if (inString) {
            // The byte after a backslash is skipped whatever it is, so an escaped quote does not
            // end the string, and in "\\" the second backslash does not escape the closing quote.
            if (escaped)
                escaped = false;
            else if (byte == '\\')
                escaped = true;
            else if (byte == '"')
                inString = false;
            continue;
        }
        if (byte == '"') {
            inString = true;
        } else if (byte == '[' || byte == '{') {
            // With a limit of 64, the 64th open bracket still passes and the 65th answers true.
            if (++depth > limit)
                return true;
        } else if (byte == ']' || byte == '}') {
            // Stray closing brackets can take the count below zero; the parser refuses such text
            // anyway.
            --depth;
        }
    }
    return false;
}

}  // namespace

std::optional<Json> parseJson(const QByteArray& utf8)
{
    // The scan costs a fraction of the parse; only deep text pays for the filtering parser.
    Json value = nestsDeeperThan(utf8, kMaxJsonDepth)
                     ? Json::parse(
                           utf8.constBegin(), utf8.constEnd(),
                           [](int depth, Json::parse_event_t event, Json&) {
                               const bool opens = event == Json::parse_event_t::object_start ||
                                                  event == Json::parse_event_t::array_start;
                               // The parser reports the depth before the new container is entered,
                               // 0 for the outermost. Depth 64 is therefore the 65th level, the
                               // same border that the scan draws.
                               return !(opens && depth >= kMaxJsonDepth);
                           },
                           false)
                     : Json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    // With exceptions switched off, a syntax error shows up as a discarded value.
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::optional<Json> parseJson(const QString& text)
{
    return parseJson(text.toUtf8());
}

QByteArray toJsonBytes(const Json& value)
{
    std::string text;
    appendJsonText(text, value);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QString toJsonText(const Json& value)
{
    return QString::fromUtf8(toJsonBytes(value));
}

namespace {

// The pointer leads into object, so it must not outlive it or a change to it. A member holding
// JSON null is found and gives a non-null pointer.
const Json* member(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace

std::optional<QString> jsonString(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get_ref<const std::string&>());
}

std::optional<bool> jsonBool(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

std::optional<double> jsonNumber(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

std::optional<qint64> jsonInteger(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value || !value->is_number())
        return std::nullopt;
    // Stored integers are read directly, because going through double would lose digits above
    // 2^53.
    if (value->is_number_integer())
        return value->get<qint64>();
    const double number = value->get<double>();
    // A whole number written with a fraction part counts as an integer: 3.0 gives 3, while 3.5
    // gives none.
    if (!std::isfinite(number) || number != std::floor(number))
        return std::nullopt;
    return static_cast<qint64>(number);
}

// The fallback also stands in for a null or a value of another type, not just for a missing key.
QString jsonStringOr(const Json& object, const char* key, const QString& fallback)
{
    return jsonString(object, key).value_or(fallback);
}

Json jsonMemberOr(const Json& object, const char* key, Json fallback)
{
    const Json* value = member(object, key);
    // A member that is present but null comes back as null, not as the fallback.
    return value ? *value : std::move(fallback);
}

}  // namespace orsel
