#include "features/memos/data/memo_merge_chunk.h"

#include "core/calendar/date_utils.h"
#include "core/database/local_memo.h"
#include "core/log/debug_log.h"
#include "features/memos/data/memo_photo_cache_layout.h"
#include "features/memos/data/memo_photo_entry.h"

#include <algorithm>

namespace orsel {

namespace {

// Columns per row of "local_memos".
std::size_t columnCount()
{
    static const std::size_t count = LocalMemo::table().columns.size();
    return count;
}

// Only a file in which the cache keeps one of this memo's own photos: a backend row can name any
// file (another memo's or another space's cached photo among them), and what the merge stores the
// photo views later show as this memo's.
bool isOwnLocalPath(const Json& photo, const MemoPhotoCacheLayout& cache, const MemoStoragePathOwner& owner)
{
    if (!namesLocalPath(photo))
        return true;
    const std::optional<QString> path = photoLocalPath(photo);
    const std::optional<QString> storagePath = photoStoragePath(photo);
    return path && storagePath && cache.holdsPhotoOf(*path, *storagePath, owner);
}

// The photos with every local path that is not the memo's own left out, or none when every one is.
std::optional<JsonObjects> withoutForeignLocalPaths(const RemoteMemoRow& row, const MemoMergeContext& context)
{
    const MemoPhotoCacheLayout cache(context.folders.cacheFolder);
    const MemoStoragePathOwner owner{.spaceId = context.spaceId, .memoId = row.id};
    const auto own = [&](const Json& photo) { return isOwnLocalPath(photo, cache, owner); };
    if (std::all_of(row.attachments.begin(), row.attachments.end(), own))
        return std::nullopt;
    JsonObjects photos = row.attachments;
    for (Json& photo : photos) {
        if (!own(photo))
            dropPhotoLocalPath(photo);
    }
    debugLine(QStringLiteral("Dropped local photo paths that are not the memo's own cached photos from a backend "
                             "memo row: id=") +
              debugExcerpt(row.id));
    return photos;
}

// Text that points into the buffer without copying it or counting its users.
QByteArray viewOf(const std::string& text, std::size_t offset, std::size_t size)
{
    return QByteArray::fromRawData(text.data() + offset, qsizetype(size));
}

}  // namespace

PreparedMemoChunk PreparedMemoChunk::convert(std::span<const RemoteMemoRow* const> rows,
                                             const MemoMergeContext& context)
{
    PreparedMemoChunk chunk;
    // About what a row with a short checklist and a photo takes; more only grows the buffer.
    chunk.m_writing.reserve(rows.size() * 384 + 64);
    chunk.m_values.reserve(rows.size() * columnCount());
    chunk.m_rows.reserve(rows.size());
    chunk.m_attachmentSpans.reserve(rows.size());
    // Every row is of the merged space: they all point at one copy of its id.
    const TextSpan space = chunk.write(context.spaceId.toUtf8());
    for (const RemoteMemoRow* row : rows)
        chunk.appendRow(*row, context, space);
    chunk.pointTextsIntoBuffer();
    return chunk;
}

std::span<const SqlValue> PreparedMemoChunk::valuesOf(std::size_t row) const
{
    return std::span<const SqlValue>(m_values).subspan(row * columnCount(), columnCount());
}

void PreparedMemoChunk::appendRow(const RemoteMemoRow& row, const MemoMergeContext& context, TextSpan space)
{
    const std::optional<JsonObjects> trimmed = withoutForeignLocalPaths(row, context);
    const JsonObjects& photos = trimmed ? *trimmed : row.attachments;
    // Every column of "local_memos", in table order; absent backend values are null.
    appendText(row.id);
    appendText(space);
    appendText(row.authorId);
    appendText(row.content);
    m_values.push_back(sqlValue(row.createdAt.value_or(context.fetchedAt)));
    // The day the backend names, in the form every due date is stored in.
    m_values.push_back(row.dueOn ? sqlValue(utcMidnightOf(*row.dueOn)) : SqlValue());
    m_values.push_back(sqlValue(row.remindAt));
    m_values.push_back(sqlValue(row.doneAt));
    appendText(row.doneBy);
    m_values.push_back(sqlValue(row.deletedAt));
    m_values.push_back(sqlValue(row.updatedAt));
    appendText(write(row.itemsJson));
    appendJson(photos);
    m_attachmentSpans.push_back(m_pending.back().span);
    m_values.push_back(row.sortOrder);
    m_values.push_back(sqlValue(row.activityAt));
    appendText(row.activityBy);
    appendText(row.activityId);
    // A literal: every row shares it without a count of its users.
    m_values.push_back(Utf8Text{QByteArray::fromRawData("synced", 6)});
    m_rows.push_back({row.id, {}, localPathsOf(photos)});
    Q_ASSERT(m_values.size() == m_rows.size() * columnCount());
}

PreparedMemoChunk::TextSpan PreparedMemoChunk::write(const QByteArray& utf8)
{
    const TextSpan span{m_writing.size(), std::size_t(utf8.size())};
    m_writing.append(utf8.constData(), span.size);
    return span;
}

void PreparedMemoChunk::appendText(TextSpan span)
{
    m_pending.push_back({m_values.size(), span});
    m_values.emplace_back();
}

void PreparedMemoChunk::appendText(const QString& text)
{
    appendText(write(text.toUtf8()));
}

void PreparedMemoChunk::appendText(const std::optional<QString>& text)
{
    if (text)
        appendText(*text);
    else
        m_values.emplace_back();
}

void PreparedMemoChunk::appendJson(const JsonObjects& objects)
{
    const std::size_t start = m_writing.size();
    appendJsonObjectsUtf8(m_writing, objects);
    appendText(TextSpan{start, m_writing.size() - start});
}

void PreparedMemoChunk::pointTextsIntoBuffer()
{
    m_text = std::make_unique<const std::string>(std::move(m_writing));
    for (const PendingText& pending : m_pending)
        m_values[pending.value] = Utf8Text{viewOf(*m_text, pending.span.offset, pending.span.size)};
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        m_rows[row].attachmentsText = viewOf(*m_text, m_attachmentSpans[row].offset, m_attachmentSpans[row].size);
    m_pending = {};
    m_attachmentSpans = {};
}

}  // namespace orsel
