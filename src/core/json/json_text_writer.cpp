/*
 * Writes a JSON value as compact text by recursing through objects and arrays and appending to one
 * shared string. Strings are checked for valid UTF-8 and escaped in a single pass that copies
 * unescaped stretches whole. Ill-formed strings and floating-point numbers are left to the
 * library's own writer, so that the output stays identical to its text. The recursion goes as deep
 * as the value nests.
 */
#include "core/json/json_text_writer.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace orsel {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The length of the well-formed UTF-8 sequence that starts at text (a byte of 0x80 or more), or 0
// when it is ill-formed: overlong forms, surrogates and code points past U+10FFFF included, as the
// library's decoder rejects them.
int sequenceLength(const unsigned char* text, std::size_t left)
{
    const unsigned char lead = text[0];
    const auto continues = [text](std::size_t index) { return (text[index] & 0xC0) == 0x80; };
    // Bytes 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only start overlong
    // forms.
    if (lead < 0xC2)
        return 0;
    // The length test stands before the byte tests here and below, so a sequence cut off at the
    // end of the string is never read past it.
    if (lead < 0xE0)
        return left >= 2 && continues(1) ? 2 : 0;
    if (lead < 0xF0) {
        // The lead byte narrows the second byte: after 0xE0 anything below 0xA0 would be overlong,
        // and after 0xED anything above 0x9F would be a surrogate. The euro sign, E2 82 AC, takes
        // the plain range and gives 3.
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return left >= 3 && text[1] >= low && text[1] <= high && continues(2) ? 3 : 0;
    }
    if (lead < 0xF5) {
        // The same narrowing for four bytes: 0xF0 needs at least 0x90 to reach U+10000, and 0xF4
        // at most 0x8F to stay within U+10FFFF.
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return left >= 4 && text[1] >= low && text[1] <= high && continues(2) && continues(3) ? 4 : 0;
    }
    return 0;
}

// Writes the escaped body of a well-formed string; answers false at the first ill-formed byte.
bool appendEscaped(std::string& out, const std::string& text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t runStart = 0;
    std::size_t index = 0;
    // Copies the pending run of bytes that need no escape. For a, line feed, b, the run "a" is
    // copied, then the escape, and runStart moves to 2, so the last flush copies "b".
    const auto flush = [&] {
        if (index > runStart)
            out.append(text.data() + runStart, index - runStart);
    };
    while (index < size) {
        const unsigned char byte = bytes[index];
        // Valid multi-byte characters stay in the run unescaped, as the output is UTF-8 and not
        // ASCII.
        if (byte >= 0x80) {
            const int length = sequenceLength(bytes + index, size - index);
            if (length == 0)
                return false;
            index += std::size_t(length);
            continue;
        }
        if (byte >= 0x20 && byte != '"' && byte != '\\') {
            ++index;
            continue;
        }
        flush();
        switch (byte) {
        case '"':
            out.append("\\\"", 2);
            break;
        case '\\':
            out.append("\\\\", 2);
            break;
        case '\b':
            out.append("\\b", 2);
            break;
        case '\t':
            out.append("\\t", 2);
            break;
        case '\n':
            out.append("\\n", 2);
            break;
        case '\f':
            out.append("\\f", 2);
            break;
        case '\r':
            out.append("\\r", 2);
            break;
        default: {
            const char escape[] = {'\\', 'u', '0', '0', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
            out.append(escape, 6);
        }
        }
        ++index;
        runStart = index;
    }
    // Text after the last escape, or the whole string when nothing was escaped, is still pending
    // here.
    flush();
    return true;
}

void appendString(std::string& out, const std::string& text)
{
    // Marks where to cut back to if the text turns out to be ill-formed halfway through.
    const std::size_t start = out.size();
    out.push_back('"');
    if (appendEscaped(out, text)) {
        out.push_back('"');
        return;
    }
    // Ill-formed text is rare (it never comes from this program); the library decides how each
    // bad byte is replaced.
    out.resize(start);
    // The library's text brings its own quotes, which is why the opening quote was cut off as
    // well.
    out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

template <typename Integer> void appendInteger(std::string& out, Integer number)
{
    // The longest 64-bit values, signed or unsigned, take 20 characters, so the conversion cannot
    // run out of room. It writes no terminator, hence the explicit length.
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, std::size_t(written.ptr - digits));
}

}  // namespace

void appendJsonText(std::string& out, const Json& value)
{
    switch (value.type()) {
    case Json::value_t::object: {
        out.push_back('{');
        bool first = true;
        // Members follow the stored order of the ordered type; nothing is sorted here.
        for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
            if (!first)
                out.push_back(',');
            first = false;
            appendString(out, key);
            out.push_back(':');
            appendJsonText(out, member);
        }
        out.push_back('}');
        return;
    }
    case Json::value_t::array: {
        out.push_back('[');
        bool first = true;
        for (const Json& element : value.get_ref<const Json::array_t&>()) {
            if (!first)
                out.push_back(',');
            first = false;
            appendJsonText(out, element);
        }
        out.push_back(']');
        return;
    }
    case Json::value_t::string:
        appendString(out, value.get_ref<const std::string&>());
        return;
    case Json::value_t::boolean:
        if (value.get<bool>())
            out.append("true", 4);
        else
            out.append("false", 5);
        return;
    case Json::value_t::null:
        out.append("null", 4);
        return;
    case Json::value_t::number_integer:
        appendInteger(out, value.get<std::int64_t>());
        return;
    // Kept apart from the signed case, since a value above 2^63 - 1 would turn negative if read as
    // signed.
    case Json::value_t::number_unsigned:
        appendInteger(out, value.get<std::uint64_t>());
        return;
    case Json::value_t::number_float:
    case Json::value_t::binary:
    case Json::value_t::discarded:
        break;
    }
    // Numbers with a fraction keep the library's shortest form; the rest never occur in stored text.
    out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace orsel
