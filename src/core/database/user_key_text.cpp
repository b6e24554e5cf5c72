/*
 * Hashes a user id into a stable text key, first to 64 bits and then to signed hexadecimal.
 */
#include "core/database/user_key_text.h"

#include <cstdint>

namespace orsel {

QString userKeyText(const QString& userId)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char byte : userId.toUtf8()) {
        // Without the cast, a byte of 0x80 or more could sign-extend and flip the upper hash bits.
        hash ^= static_cast<std::uint8_t>(byte);
        hash *= 0x100000001b3ULL;
    }
    return userKeyTextForHash(hash);
}

QString userKeyTextForHash(std::uint64_t hash)
{
    const bool negative = (hash >> 63) != 0;
    // The magnitude of a negative two's-complement value; the minimum maps to 2^63 itself.
    const std::uint64_t magnitude = negative ? ~hash + 1 : hash;
    QString text = QString::number(magnitude, 16);
    // The sign goes on before the padding, so a hash of all one bits (-1) gives fourteen zeros and
    // then "-1".
    if (negative)
        text.prepend(QLatin1Char('-'));
    while (text.size() < 16)
        text.prepend(QLatin1Char('0'));
    return text;
}

}  // namespace orsel
