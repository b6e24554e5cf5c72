/*
 * Fetches the memo and receipt rows of one space, in pages through remote procedures or live
 * through row streams, and turns the JSON into records. Both ways share the same decoders, so an
 * undecodable row is skipped in either, while a page takes its count and positions from the raw
 * entries. Memo rows then pass through withAttachmentUrls, which looks each photo up in the cache
 * and on a miss asks for a signed address, remembered in m_signedUrls. Receipts skip that step. A
 * coroutine may outlive the source, so one that needs members after a wait holds a QPointer and
 * tests it first.
 */
#include "features/memos/data/supabase_memo_remote_source.h"

#include "core/async/start_without_waiting.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_errors.h"
#include "core/backend/backend_storage.h"
#include "core/backend/row_stream.h"
#include "core/calendar/date_utils.h"
#include "core/log/debug_log.h"
#include "features/memos/data/memo_json_columns.h"
#include "features/memos/data/memo_photo_entry.h"
#include "features/memos/data/memo_sync_attachment_cache.h"
#include "features/memos/data/memo_sync_failure_text.h"
#include "features/memos/domain/memo_attachment_storage_path.h"

#include <QPointer>

#include <deque>
#include <variant>

namespace orsel {
namespace {

const QString kBucket = QStringLiteral("memo-images");

// The reasons below complete a skip line: "..., because it has no text "content"".
QString requiredText(const Json& row, const char* key)
{
    if (std::optional<QString> text = jsonString(row, key))
        return std::move(*text);
    throw BackendProtocolError(QStringLiteral("it has no text \"") + QLatin1String(key) + QLatin1Char('"'));
}

// A time text outside the years a time can hold makes the row undecodable; other text that is no
// time reads as none.
OptionalDateTime timeAt(const Json& row, const char* key)
{
    const std::optional<QString> text = jsonString(row, key);
    if (!text)
        return std::nullopt;
    const ParsedDateTime parsed = DateTime::parseText(*text);
    if (parsed.outOfRange)
        throw BackendProtocolError(QStringLiteral("its \"") + QLatin1String(key) +
                                   QStringLiteral("\" lies outside the supported years"));
    return parsed.value;
}

// Keeps the day and drops the time of day. The range check of timeAt still applies, so a date
// outside the supported years makes the whole row undecodable.
OptionalDateTime dateAt(const Json& row, const char* key)
{
    const OptionalDateTime time = timeAt(row, key);
    return time ? OptionalDateTime(dateOnly(*time)) : std::nullopt;
}

// Both decoders call this before they look up a key. The exception is the type decodeEach catches,
// so a stray value in a page costs only itself.
void requireObject(const Json& row)
{
    if (!row.is_object())
        throw BackendProtocolError(QStringLiteral("it is not an object"));
}

// Where an entry lies in the order of changes, read as leniently as the entry allows.
std::optional<RemoteRowPosition> positionOf(const Json& entry, const char* idKey)
{
    const std::optional<QString> id = jsonString(entry, idKey);
    const std::optional<QString> updated = jsonString(entry, "updated_at");
    // Not timeAt: its BackendProtocolError would escape setPositions, which runs outside
    // decodeEach, and fail the whole page. Here an unusable time merely gives no position.
    const OptionalDateTime updatedAt = updated ? DateTime::parse(*updated) : std::nullopt;
    if (!id || !updatedAt)
        return std::nullopt;
    return RemoteRowPosition{*updatedAt, *id};
}

// Works on the raw entries, so rows the decoder later skips still count. With entries A, B and C
// where C has no "updated_at", fetched is 3, last is none and lastKnown is the position of B,
// found by walking back from the end. An empty page sets fetched to 0 and leaves both positions
// alone.
template <typename Row> void setPositions(RemotePage<Row>& page, const std::vector<Json>& entries, const char* idKey)
{
    page.fetched = static_cast<int>(entries.size());
    if (!entries.empty())
        page.last = positionOf(entries.back(), idKey);
    for (auto entry = entries.rbegin(); entry != entries.rend() && !page.lastKnown; ++entry)
        page.lastKnown = positionOf(*entry, idKey);
}

// The entries as records, in order; an entry that cannot be decoded is skipped with a debug line
// naming its id and the reason, so one bad row never holds back the rest of its page or emission.
template <typename Row, typename Decode>
std::vector<Row> decodeEach(const std::vector<Json>& entries, Decode decode, const QString& skipped, const char* idKey)
{
    std::vector<Row> rows;
    rows.reserve(entries.size());
    for (const Json& entry : entries) {
        // Only BackendProtocolError marks a bad row. Another exception leaves the loop and fails
        // the page or emission as a whole.
        try {
            rows.push_back(decode(entry));
        } catch (const BackendProtocolError& error) {
            debugLine(skipped + debugExcerpt(jsonStringOr(entry, idKey, {})) + QStringLiteral(", because ") +
                      error.message());
        }
    }
    return rows;
}

// A missing key or a value that is no array gives an empty list, and elements that are no objects
// are dropped: [{"a":1}, 7, {"b":2}] gives two objects, in that order.
std::vector<Json> objectsAt(const Json& row, const char* key)
{
    std::vector<Json> objects;
    const auto it = row.find(key);
    if (it == row.end() || !it->is_array())
        return objects;
    for (const Json& value : *it) {
        if (value.is_object())
            objects.push_back(value);
    }
    return objects;
}

// Either decoded rows or the message of a stream error. Sharing one queue keeps an error behind
// the rows that arrived before it, so those are still delivered.
template <typename Row> using Emission = std::variant<std::vector<Row>, QString>;

// A realtime row stream whose emissions are turned into records one at a time and in order. An
// emission holds what the stream's read or change brought (every row at first, then the one row a
// change brings), decoded as it comes, so a burst of changes costs each row once and never the
// whole set again; rows that cannot be decoded are skipped. Preparing the records (the photos) may
// take a while and runs one emission after another; an error of the stream or of preparing ends it.
template <typename Row> class RowSubscription final : public RemoteRowSubscription {
public:
    using Decode = std::function<std::vector<Row>(const std::vector<Json>&)>;
    using Prepare = std::function<QCoro::Task<std::vector<Row>>(std::vector<Row>)>;

    RowSubscription(std::unique_ptr<RowStream> stream, RemoteRowListener<Row> listener, Decode decode,
                    Prepare prepare = {})
        : m_stream(std::move(stream)), m_listener(std::move(listener)), m_prepare(std::move(prepare))
    {
        // The stream is the context object of both connections, so they end with it. The captured
        // this is bounded the same way, because the subscription owns the stream.
        QObject::connect(m_stream.get(), &RowStream::rowsArrived, m_stream.get(),
                         [this, decode = std::move(decode)](const std::vector<Json>& rows) {
                             // Tested before decoding as well as in push, so that rows arriving
                             // after the end cost no decoding and write no skip lines.
                             if (!m_ended)
                                 push(Emission<Row>(decode(rows)));
                         });
        QObject::connect(m_stream.get(), &RowStream::failed, m_stream.get(),
                         [this](const QString& message) { push(Emission<Row>(message)); });
    }
    // The flag falls before the stream is cancelled, so a drain that is suspended now finds it
    // false when it resumes and returns without touching members that are gone.
    ~RowSubscription() override
    {
        *m_alive = false;
        m_stream->cancel();
    }

private:
    void push(Emission<Row> emission)
    {
        if (m_ended)
            return;
        m_queue.push_back(std::move(emission));
        // At most one drain runs. Rows that arrive while it waits for photos are only queued, and
        // the running loop picks them up, which keeps the emissions in order.
        if (!m_draining)
            startWithoutWaiting(drain(m_alive), QStringLiteral("Memo row stream failed: "));
    }

    // Takes the queue from the front until it is empty. The alive pointer is a copy held by the
    // coroutine, so it can still be read after the subscription is destroyed; it must be tested
    // after each wait and each listener call, before a member is used.
    QCoro::Task<> drain(std::shared_ptr<bool> alive)
    {
        m_draining = true;
        while (!m_queue.empty()) {
            Emission<Row> next = std::move(m_queue.front());
            m_queue.pop_front();
            if (const QString* message = std::get_if<QString>(&next)) {
                // The message lives in next, which has already left the queue, so the clearing of
                // m_queue inside end does not destroy it. m_draining stays true from here on,
                // without effect, since push refuses everything once m_ended is set.
                end(*message);
                co_return;
            }
            // The failure is kept instead of being handled in the catch, because end uses members
            // and the alive test has to come first.
            std::exception_ptr failure;
            std::vector<Row> rows = std::move(std::get<std::vector<Row>>(next));
            if (m_prepare) {
                try {
                    rows = co_await m_prepare(std::move(rows));
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            if (!*alive)
                co_return;
            if (failure) {
                end(memoSyncFailureText(failure));
                co_return;
            }
            m_listener.onData(std::move(rows));
            // The listener may have destroyed the subscription from within onData, and the loop
            // condition would then read a queue that no longer exists.
            if (!*alive)
                co_return;
        }
        m_draining = false;
    }

    // m_ended is set first so that whatever the stream emits while being cancelled is dropped by
    // push. The listener is told last because it may destroy the subscription in response; nothing
    // may touch a member after that call.
    void end(const QString& message)
    {
        m_ended = true;
        m_queue.clear();
        m_stream->cancel();
        m_listener.onError(message);
    }

    std::unique_ptr<RowStream> m_stream;
    RemoteRowListener<Row> m_listener;
    Prepare m_prepare;
    std::deque<Emission<Row>> m_queue;
    // Shared with the running drain, whose copy outlives this object.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_draining = false;
    bool m_ended = false;
};

std::vector<RemoteMemoRow> decodeMemoEntries(const std::vector<Json>& rows)
{
    return decodeEach<RemoteMemoRow>(rows, &SupabaseMemoRemoteDataSource::decodeMemoRow, kSkippedMemo, "id");
}

// Skip lines name a receipt by "memo_id" alone, although a receipt is keyed by memo and user
// together, so the line does not tell whose receipt was dropped.
std::vector<RemoteMemoReceiptRow> decodeReceiptEntries(const std::vector<Json>& rows)
{
    return decodeEach<RemoteMemoReceiptRow>(rows, &SupabaseMemoRemoteDataSource::decodeReceiptRow, kSkippedReceipt,
                                            "memo_id");
}

// Runs unattended after its caller has returned, so it owns the attachment and the owner by value.
// The cache is held by reference and has to outlive the wait. The result is dropped; only the
// filling of the cache matters.
QCoro::Task<> warmCache(MemoSyncAttachmentCache& cache, MemoAttachment attachment, MemoStoragePathOwner owner)
{
    co_await cache.resolve(std::move(attachment), std::move(owner));
}

}  // namespace

SupabaseMemoRemoteDataSource::SupabaseMemoRemoteDataSource(BackendClient& client, MemoSyncAttachmentCache& cache,
                                                           Clock clock, QObject* parent)
    : QObject(parent), m_client(client), m_cache(cache),
      m_clock(clock ? std::move(clock) : Clock([] { return DateTime::nowUtc(); }))
{
}

SupabaseMemoRemoteDataSource::~SupabaseMemoRemoteDataSource() = default;

// Only "id", "space_id" and "content" are required, and the first one missing ends the decoding.
// The other fields may be absent, but a time outside the supported years still refuses the row.
RemoteMemoRow SupabaseMemoRemoteDataSource::decodeMemoRow(const Json& row)
{
    requireObject(row);
    RemoteMemoRow memo;
    memo.id = requiredText(row, "id");
    memo.spaceId = requiredText(row, "space_id");
    // A row without an author is kept and attributed to kDeletedUserId rather than refused.
    memo.authorId = jsonString(row, "author_id").value_or(kDeletedUserId);
    memo.content = requiredText(row, "content");
    memo.createdAt = timeAt(row, "created_at");
    memo.dueOn = dateAt(row, "due_on");
    memo.remindAt = timeAt(row, "remind_at");
    memo.doneAt = timeAt(row, "done_at");
    memo.doneBy = jsonString(row, "done_by");
    memo.deletedAt = timeAt(row, "deleted_at");
    memo.updatedAt = timeAt(row, "updated_at");
    if (const auto items = row.find("items"); items != row.end())
        memo.itemsJson = jsonObjectsTextOf(*items);
    memo.attachments = objectsAt(row, "attachments");
    // Anything but a JSON number counts as 0.0, so the text "3" sorts like a missing value.
    const auto order = row.find("sort_order");
    memo.sortOrder = order != row.end() && order->is_number() ? order->get<double>() : 0.0;
    memo.activityAt = timeAt(row, "activity_at");
    memo.activityBy = jsonString(row, "activity_by");
    memo.activityId = jsonString(row, "activity_id");
    return memo;
}

// The three ids are required, since a receipt means nothing without its memo, space and user. Both
// times may be absent.
RemoteMemoReceiptRow SupabaseMemoRemoteDataSource::decodeReceiptRow(const Json& row)
{
    requireObject(row);
    RemoteMemoReceiptRow receipt;
    receipt.memoId = requiredText(row, "memo_id");
    receipt.spaceId = requiredText(row, "space_id");
    receipt.userId = requiredText(row, "user_id");
    receipt.seenAt = timeAt(row, "seen_at");
    receipt.updatedAt = timeAt(row, "updated_at");
    return receipt;
}

// Sends the cursor as a pair, the time and the row id, or as two nulls when there is none. The
// time goes out in UTC, so a cursor at 12:00 with offset +02:00 is sent as 10:00.
QCoro::Task<std::vector<Json>>
SupabaseMemoRemoteDataSource::fetchRows(QString procedure, std::optional<SyncCursor> cursor, int limit, QString spaceId)
{
    Json params = Json::object();
    params["p_space_id"] = spaceId.toStdString();
    params["p_after"] = cursor ? Json(cursor->updatedAt.toUtc().toIsoText().toStdString()) : Json(nullptr);
    params["p_after_id"] = cursor ? Json(cursor->rowId.toStdString()) : Json(nullptr);
    params["p_limit"] = limit;
    Json result = co_await m_client.rpc(procedure, std::move(params));
    std::vector<Json> rows;
    // A result that is no array counts as no rows, which the callers turn into a page with fetched
    // 0 and no positions.
    if (!result.is_array())
        co_return rows;
    rows.reserve(result.size());
    for (Json& row : result)
        rows.push_back(std::move(row));
    co_return rows;
}

// Positions are set from the raw rows before decoding, so a page whose rows were all skipped still
// tells how far it reached.
QCoro::Task<RemoteMemoPage> SupabaseMemoRemoteDataSource::fetchMemoChanges(std::optional<SyncCursor> cursor, int limit,
                                                                           QString spaceId)
{
    QPointer<SupabaseMemoRemoteDataSource> self(this);
    std::vector<Json> rows =
        co_await fetchRows(QStringLiteral("get_memo_changes"), std::move(cursor), limit, std::move(spaceId));
    if (!self)
        throw AppFailure(QStringLiteral("The memo source is gone"));
    RemoteMemoPage page;
    setPositions(page, rows, "id");
    std::vector<RemoteMemoRow> decoded = decodeMemoEntries(rows);
    // The decoded records hold their own copies, so the raw JSON can go before the possibly long
    // wait for the photos.
    rows.clear();
    page.rows = co_await withAttachmentUrls(std::move(decoded));
    co_return page;
}

// No member is used after the wait, so unlike fetchMemoChanges this needs no test that the source
// still exists.
QCoro::Task<RemoteReceiptPage> SupabaseMemoRemoteDataSource::fetchReceiptChanges(std::optional<SyncCursor> cursor,
                                                                                 int limit, QString spaceId)
{
    std::vector<Json> rows =
        co_await fetchRows(QStringLiteral("get_memo_receipt_changes"), std::move(cursor), limit, std::move(spaceId));
    RemoteReceiptPage page;
    setPositions(page, rows, "memo_id");
    page.rows = decodeReceiptEntries(rows);
    co_return page;
}

std::unique_ptr<RemoteRowSubscription>
SupabaseMemoRemoteDataSource::watchMemos(QString spaceId, RemoteRowListener<RemoteMemoRow> listener)
{
    RowStreamOptions options;
    options.table = QStringLiteral("memos");
    options.keyColumns = {QStringLiteral("id")};
    options.filterColumn = QStringLiteral("space_id");
    options.filterValue = spaceId;
    QPointer<SupabaseMemoRemoteDataSource> self(this);
    // A plain function that hands back the task, not a coroutine, so its capture need not survive
    // a suspension. Its exception is thrown inside the try block of drain and ends the
    // subscription like a failed preparation.
    auto prepare = [self](std::vector<RemoteMemoRow> rows) -> QCoro::Task<std::vector<RemoteMemoRow>> {
        if (!self)
            throw AppFailure(QStringLiteral("The memo source is gone"));
        return self->withAttachmentUrls(std::move(rows));
    };
    return std::make_unique<RowSubscription<RemoteMemoRow>>(m_client.streamRows(options), std::move(listener),
                                                            decodeMemoEntries, std::move(prepare));
}

std::unique_ptr<RemoteRowSubscription>
SupabaseMemoRemoteDataSource::watchReceipts(QString spaceId, RemoteRowListener<RemoteMemoReceiptRow> listener)
{
    RowStreamOptions options;
    options.table = QStringLiteral("memo_receipts");
    // A receipt is identified by memo and user together. The filter names only the space, so
    // receipts of other users arrive too.
    options.keyColumns = {QStringLiteral("memo_id"), QStringLiteral("user_id")};
    options.filterColumn = QStringLiteral("space_id");
    options.filterValue = spaceId;
    return std::make_unique<RowSubscription<RemoteMemoReceiptRow>>(m_client.streamRows(options), std::move(listener),
                                                                   decodeReceiptEntries);
}

// With A without photos, B with photos and C deleted, A stays in place, C loses its attachments,
// and B is moved into a task stored with index 1. Its result returns to rows[1], which is
// moved-from until then.
QCoro::Task<std::vector<RemoteMemoRow>>
SupabaseMemoRemoteDataSource::withAttachmentUrls(std::vector<RemoteMemoRow> rows)
{
    // Every row with photos starts at once; the others, most of a page, have nothing to wait for
    // and stay where they are. The results keep the row order.
    std::vector<std::pair<std::size_t, QCoro::Task<RemoteMemoRow>>> preparing;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        RemoteMemoRow& row = rows[index];
        if (row.deletedAt)
            row.attachments.clear();
        else if (!row.attachments.empty())
            preparing.emplace_back(index, prepareRow(std::move(row)));
    }
    // Every started task is awaited even after a failure, so none is abandoned halfway. The
    // failure passed on is the first in row order, not necessarily the first in time.
    std::exception_ptr failure;
    for (auto& [index, task] : preparing) {
        try {
            RemoteMemoRow prepared = co_await std::move(task);
            if (!failure)
                rows[index] = std::move(prepared);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return rows;
}

// Does for the photos of one row what withAttachmentUrls does for rows: all start together, the
// results are collected in entry order, and one failure fails the row, but only after the
// remaining photos have finished.
QCoro::Task<RemoteMemoRow> SupabaseMemoRemoteDataSource::prepareRow(RemoteMemoRow row)
{
    if (row.deletedAt) {
        row.attachments.clear();
        co_return row;
    }
    std::vector<QCoro::Task<Json>> preparing;
    preparing.reserve(row.attachments.size());
    for (const Json& entry : row.attachments)
        preparing.push_back(prepareAttachment(backendAttachmentObject(entry), row.spaceId, row.id));
    std::vector<Json> prepared;
    prepared.reserve(preparing.size());
    std::exception_ptr failure;
    for (QCoro::Task<Json>& task : preparing) {
        try {
            prepared.push_back(co_await std::move(task));
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    row.attachments = std::move(prepared);
    co_return row;
}

// The entry gains a local path when the photo is cached, otherwise a download address. It gains
// neither when it has no storage path, when the path is not accepted for this memo, or when
// storage refuses an address.
QCoro::Task<Json> SupabaseMemoRemoteDataSource::prepareAttachment(Json entry, QString spaceId, QString memoId)
{
    QPointer<SupabaseMemoRemoteDataSource> self(this);
    const std::optional<QString> storagePath = photoStoragePath(entry);
    if (!storagePath || storagePath->isEmpty())
        co_return entry;
    MemoStoragePathOwner owner;
    owner.spaceId = spaceId;
    owner.memoId = memoId;
    // The path comes from row data, so it is checked against the space and memo of the row before
    // it reaches the cache or is signed.
    if (!acceptsStoragePathOfMemo(*storagePath, owner))
        co_return entry;
    MemoAttachment attachment = cacheableMemoPhoto(entry, *storagePath);
    const std::optional<QString> cached = co_await m_cache.find(attachment, owner);
    if (!self)
        throw AppFailure(QStringLiteral("The memo source is gone"));
    if (cached) {
        setPhotoLocalPath(entry, *cached);
        co_return entry;
    }
    QString url;
    // Only a StorageError is tolerated, so one unavailable photo does not hold back its memo.
    // Other exceptions pass through prepareRow and fail the fetch, or end the watch.
    try {
        url = co_await signedUrlFor(*storagePath);
    } catch (const StorageError& error) {
        debugLine(QStringLiteral("Memo attachment is unavailable: path=") + *storagePath + QStringLiteral(", status=") +
                  error.status().value_or(QStringLiteral("none")));
        co_return entry;
    }
    if (!self)
        throw AppFailure(QStringLiteral("The memo source is gone"));
    setPhotoDownloadUrl(entry, url);
    attachment.downloadUrl = url;
    // Not awaited, so the row is delivered with its address at once instead of waiting for the
    // download.
    startWithoutWaiting(warmCache(m_cache, attachment, owner),
                        QStringLiteral("Memo attachment cache warm-up failed: path=") + *storagePath +
                            QStringLiteral(", error="));
    co_return entry;
}

// Addresses are valid for 604800 seconds, seven days, and reused for 518400, six days, so one
// taken from m_signedUrls has about a day or more left. The clock is read before the request, so
// the time spent signing shortens the reuse and never stretches it.
QCoro::Task<QString> SupabaseMemoRemoteDataSource::signedUrlFor(QString storagePath)
{
    QPointer<SupabaseMemoRemoteDataSource> self(this);
    const DateTime now = m_clock();
    const auto known = m_signedUrls.constFind(storagePath);
    // The end of the reuse time is exclusive: an address whose reuseUntil equals now is requested
    // anew.
    if (known != m_signedUrls.constEnd() && known->reuseUntil.isAfter(now))
        co_return known->url;
    const QUrl url = co_await m_client.storage().createSignedUrl(kBucket, storagePath, kSignedUrlValiditySeconds);
    const QString text = url.toString(QUrl::FullyEncoded);
    // If the source is gone the address is still returned, only not remembered. A refused request
    // throws earlier and stores nothing, so the next call asks again.
    if (self)
        m_signedUrls.insert(storagePath, SignedUrlCacheEntry{text, now.addSeconds(kSignedUrlReuseSeconds)});
    co_return text;
}

}  // namespace orsel
