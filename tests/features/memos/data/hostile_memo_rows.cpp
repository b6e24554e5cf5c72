/*
 * Builds memo and receipt rows from a seeded generator, mixing good values with missing, mistyped
 * and extreme ones, and predicts what sync should keep. Field helpers clear a decodable flag when
 * their value spoils the whole row; memoRow and receiptRow add the rules on ids, space and user,
 * then fill the public sets, against which a test can compare the stored result. All choices draw
 * from one generator, so adding, removing or reordering a draw changes the rows a seed gives.
 */
#include "hostile_memo_rows.h"

#include "core/time/date_time.h"

#include <limits>

namespace orsel::test {
namespace {

// Far deeper than the program reads. (Not thousands: the test backend copies and writes its rows
// with the JSON type's recursive copies; the program's reader meets thousands in the JSON tests.)
Json nested(int depth)
{
    // Wraps [1] from the inside out, one array per level: nested(2) gives [[[1]]].
    Json value = Json::array();
    value.push_back(1);
    for (int level = 0; level < depth; ++level) {
        Json outer = Json::array();
        outer.push_back(std::move(value));
        value = std::move(outer);
    }
    return value;
}

}  // namespace

HostileMemoRows::HostileMemoRows(quint32 seed, Files files) : m_random(seed), m_files(std::move(files)) {}

Json HostileMemoRows::time(bool& decodable)
{
    // Seven of the 40 draws give an odd value, the other 33 a valid moment in the 30 days from 1
    // March 2026. Only cases 3 and 4 spoil the row; with the other odd values it can still be
    // kept.
    switch (m_random.bounded(40)) {
    case 0:
        return nullptr;
    case 1:
        return "내일 아침";
    case 2:
        // More fraction digits than any service writes: no time at all.
        return "2026-03-07T09:00:00.1234567890123456Z";
    case 3:
        decodable = false;
        return "-292000-01-01T00:00:00Z";
    case 4:
        decodable = false;
        return "999999-12-31T23:59:59";
    case 5:
        return 1'772'870'400;
    case 6:
        return "2026-02-30T10:00:00+09:00";
    default:
        return DateTime::utc(2026, 3, 1).addSeconds(m_random.bounded(86'400 * 30)).toIsoText().toStdString();
    }
}

// Picks 0 to 2 are not strings, so about three in twenty required texts spoil the row, while an
// optional field may lose its value. The flag is never set back to true, so an earlier field's
// verdict survives.
Json HostileMemoRows::text(const std::string& good, bool required, bool& decodable)
{
    const int pick = int(m_random.bounded(20));
    if (pick == 0) {
        decodable = decodable && !required;
        return nullptr;
    }
    if (pick == 1) {
        decodable = decodable && !required;
        return 42;
    }
    if (pick == 2) {
        decodable = decodable && !required;
        return Json::object({{"text", good}});
    }
    if (pick == 3)
        return std::string(8'000, 'x');
    // The one-byte string is given its length because a plain literal would end at the NUL. The
    // text still counts as valid.
    if (pick == 4)
        return good + " 😀\u200b" + std::string("\0", 1) + "끝";
    return good;
}

// Takes no flag: a broken item list must not cost the memo its place in keptIds.
Json HostileMemoRows::items()
{
    switch (m_random.bounded(8)) {
    case 0:
        return "not a list";
    case 1:
        return nested(100);
    case 2:
        return Json::array({{{"id", 7}, {"content", nullptr}, {"created_at", "-292000-01-01T00:00:00Z"}}, "junk", 3});
    default:
        return Json::array({{{"id", "i-1"},
                             {"content", "우유"},
                             {"author_id", nullptr},
                             {"created_at", "2026-03-01T00:00:00Z"},
                             {"done_at", nullptr},
                             {"done_by", nullptr}}});
    }
}

Json HostileMemoRows::attachments(const QString& memoId, bool& hasPhoto)
{
    Json photos = Json::array();
    // The one path that counts as the row's photo: for space s and memo m-00007 it is
    // s/m-00007/p.jpg. Cases 0 and 1 use it; the others leave hasPhoto false.
    const std::string own = (m_files.spaceId + u'/' + memoId + QStringLiteral("/p.jpg")).toStdString();
    const std::string outside =
        m_files.outside.value(int(m_random.bounded(qsizetype(m_files.outside.size())))).toStdString();
    switch (m_random.bounded(10)) {
    case 0:
        photos.push_back({{"id", "p"}, {"storage_path", own}});
        hasPhoto = true;
        break;
    case 1:
        photos.push_back({{"id", "p"}, {"storage_path", own}, {"local_path", outside}});
        hasPhoto = true;
        break;
    case 2:
        photos.push_back({{"id", "x"}, {"storage_path", "other-space/other-memo/p.jpg"}, {"local_path", outside}});
        break;
    case 3:
        photos.push_back({{"id", "x"}, {"storage_path", m_files.spaceId.toStdString() + "/../../etc/passwd"}});
        photos.push_back({{"id", "y"}, {"storage_path", "../" + own}, {"download_url", "file:///etc/passwd"}});
        break;
    case 4:
        photos.push_back({{"id", "z"}, {"local_path", outside}, {"download_url", "http://127.0.0.1:9/x.jpg"}});
        photos.push_back("junk");
        break;
    case 5:
        return nested(90);
    default:
        break;
    }
    return photos;
}

Json HostileMemoRows::memoRow(int index)
{
    if (chance(2))
        return index;
    const QString id = QStringLiteral("m-%1").arg(index, 5, 10, QLatin1Char('0'));
    Json row = Json::object();
    // decodable says whether the row can be read at all, stored whether a readable row is then
    // accepted; keptIds needs both.
    bool decodable = true;
    bool stored = true;
    QString storedId = id;
    switch (m_random.bounded(40)) {
    case 0:
        decodable = false;
        break;  // no id at all
    case 1:
        row["id"] = nullptr;
        decodable = false;
        break;
    case 2:
        row["id"] = index;
        decodable = false;
        break;
    case 3:
        row["id"] = "";
        stored = false;  // decoded, but the merge skips a row without an id
        break;
    case 4:
        if (!m_files.otherSpaceIds.isEmpty()) {
            storedId = m_files.otherSpaceIds.value(int(m_random.bounded(qsizetype(m_files.otherSpaceIds.size()))));
            row["id"] = storedId.toStdString();
            stored = false;  // stored under another space already
            break;
        }
        [[fallthrough]];
    default:
        row["id"] = id.toStdString();
    }
    switch (m_random.bounded(30)) {
    case 0:
        decodable = false;
        break;
    case 1:
        row["space_id"] = 5;
        decodable = false;
        break;
    case 2:
        row["space_id"] = "another-space";
        stored = false;
        break;
    default:
        row["space_id"] = m_files.spaceId.toStdString();
    }
    if (!chance(3))
        row["content"] = text("메모 " + id.toStdString(), true, decodable);
    else
        decodable = false;
    if (chance(90))
        row["author_id"] = text("u-2", false, decodable);
    for (const char* key : {"created_at", "due_on", "remind_at", "done_at", "activity_at", "updated_at"}) {
        if (chance(80))
            row[key] = time(decodable);
    }
    const bool deleted = chance(10);
    if (deleted)
        row["deleted_at"] = "2026-03-07T00:00:00Z";
    row["items"] = items();
    bool hasPhoto = false;
    row["attachments"] = attachments(id, hasPhoto);
    // A text, huge or missing sort order touches neither flag, so the row can still be kept.
    switch (m_random.bounded(8)) {
    case 0:
        row["sort_order"] = "높음";
        break;
    case 1:
        row["sort_order"] = std::numeric_limits<double>::max();
        break;
    case 2:
        break;
    default:
        row["sort_order"] = double(m_random.bounded(100'000));
    }
    // storedId still equals id here, as the case that changes it also clears stored. A deleted row
    // is in keptIds and deletedIds, but its photo is not listed.
    if (decodable && stored) {
        keptIds.insert(storedId);
        if (deleted)
            deletedIds.insert(storedId);
        else if (hasPhoto)
            photoPaths.insert(m_files.spaceId + u'/' + storedId + QStringLiteral("/p.jpg"));
    }
    return row;
}

Json HostileMemoRows::receiptRow(int index, const QString& userId)
{
    // Same format as in memoRow, so receipt 7 belongs to memo m-00007.
    const QString memoId = QStringLiteral("m-%1").arg(index, 5, 10, QLatin1Char('0'));
    bool decodable = true;
    Json row = Json::object();
    row["memo_id"] = text(memoId.toStdString(), true, decodable);
    const bool ownSpace = chance(90);
    row["space_id"] = ownSpace ? m_files.spaceId.toStdString() : "another-space";
    const bool mine = chance(70);
    row["user_id"] = mine ? userId.toStdString() : "u-2";
    bool seen = chance(90);
    if (seen)
        row["seen_at"] = time(decodable);
    // seen is tested first because indexing a missing key would add it to the row. A null, number
    // or unreadable seen_at makes the receipt count as not seen, so it isn't kept.
    if (seen && !row["seen_at"].is_string())
        seen = false;
    if (seen && DateTime::parse(QString::fromStdString(row["seen_at"].get<std::string>())) == std::nullopt)
        seen = false;
    if (chance(85))
        row["updated_at"] = time(decodable);
    // Takes the id from the row, not from memoId: text may have replaced it by 8,000 letters or a
    // longer string, and the receipt is kept under that.
    if (decodable && ownSpace && mine && seen && row["memo_id"].is_string())
        keptReceipts.insert(QString::fromStdString(row["memo_id"].get<std::string>()));
    return row;
}

}  // namespace orsel::test
