#pragma once

#include <QString>

#include <cstdint>

namespace orsel {

// The 64-bit FNV-1a hash of the user id's UTF-8 bytes, as signed lower-case hexadecimal padded
// with "0" in front to 16 characters. Names the user's database file and photo cache folder.
[[nodiscard]] QString userKeyText(const QString& userId);
// The text form of a hash value as userKeyText writes it.
[[nodiscard]] QString userKeyTextForHash(std::uint64_t hash);

}  // namespace orsel
