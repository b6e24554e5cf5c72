/*
 * Decides whether a memo row deserves a toast and prepares its ids and a one-line body; a separate
 * hash turns the memo id into a number for the toast. Fields are read leniently, so a malformed
 * row leads to no toast instead of an exception.
 */
#include "core/notifications/windows_memo_notification_data.h"

#include <QRegularExpression>

#include <cstdint>

namespace orsel {

namespace {

constexpr qsizetype kMaxBodyLength = 180;
// Leaves room for the three dots: a text of 181 units becomes 177 plus 3, exactly the maximum.
constexpr qsizetype kCutBodyLength = 177;

std::optional<QString> trimmedText(const Json& row, const char* key)
{
    const std::optional<QString> text = jsonString(row, key);
    if (!text)
        return std::nullopt;
    return text->trimmed();
}

bool missing(const std::optional<QString>& text)
{
    return !text || text->isEmpty();
}

QString shortBody(const QString& content)
{
    if (content.size() <= kMaxBodyLength)
        return content;
    qsizetype cut = kCutBodyLength;
    // A cut between the two halves of a pair leaves the pair out rather than half a character.
    if (content.at(cut - 1).isHighSurrogate() && content.at(cut).isLowSurrogate())
        --cut;
    return content.left(cut) + QStringLiteral("...");
}

}  // namespace

std::optional<WindowsMemoNotificationData> windowsMemoNotificationFromRecord(const Json& row,
                                                                             const QString& currentUserId)
{
    const std::optional<QString> memoId = trimmedText(row, "id");
    const std::optional<QString> spaceId = trimmedText(row, "space_id");
    const std::optional<QString> authorId = trimmedText(row, "author_id");
    std::optional<QString> content = jsonString(row, "content");
    if (content) {
        // Line breaks, tabs and the other white space of any script become one space.
        static const QRegularExpression whiteSpace(QStringLiteral("\\s+"),
                                                   QRegularExpression::UseUnicodePropertiesOption);
        // Collapsing comes before the length check, so runs of white space do not use up the body,
        // and text made only of white space counts as missing.
        content = content->replace(whiteSpace, QStringLiteral(" ")).trimmed();
    }
    // The missing checks stand before the author comparison because reading an empty optional is
    // undefined.
    if (missing(memoId) || missing(spaceId) || missing(authorId) || *authorId == currentUserId || missing(content))
        return std::nullopt;
    // An absent or null deleted_at means the memo is live; any other value, even an empty string,
    // suppresses the toast.
    if (!jsonMemberOr(row, "deleted_at", Json(nullptr)).is_null())
        return std::nullopt;
    return WindowsMemoNotificationData{*memoId, *spaceId, shortBody(*content)};
}

int windowsNotificationId(const QString& memoId)
{
    std::uint32_t hash = 17;
    for (const QChar unit : memoId)
        hash = (hash * 37u + unit.unicode()) & 0x7fffffffu;
    return static_cast<int>(hash);
}

}  // namespace orsel
