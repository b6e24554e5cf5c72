/*
 * Delivers queued memo commands to the backend and sorts its refusals into permanent and temporary
 * ones. For a create or update, photos are uploaded first, then the command is executed, and only
 * afterwards are files it made obsolete removed. Removals are written to the database queue before
 * they are tried, so one that fails comes back later as a clean-up command, which send routes past
 * the normal delivery. Paths are checked against the owning memo before a file is uploaded or
 * removed.
 */
#include "features/memos/data/supabase_memo_command_transport.h"

#include "core/backend/backend_client.h"
#include "core/backend/backend_errors.h"
#include "core/backend/backend_storage.h"
#include "core/database/app_database.h"
#include "core/log/debug_log.h"
#include "features/memos/data/memo_photo_entry.h"
#include "features/memos/data/memo_sync_attachment_cache.h"

#include <algorithm>

namespace orsel {
namespace {

// The command and payload are held by value in the coroutine frame while the call is pending. The
// client is only referenced and must outlive it, as in the two functions below.
QCoro::Task<> executeMemoCommand(BackendClient& client, OutboxCommand command, Json payload)
{
    Json params = Json::object();
    params["p_command_id"] = command.id.toStdString();
    params["p_space_id"] = command.spaceId.toStdString();
    params["p_memo_id"] = command.memoId.toStdString();
    params["p_command_type"] = command.commandType.toStdString();
    params["p_payload"] = std::move(payload);
    co_await client.rpc(QStringLiteral("execute_memo_command"), std::move(params));
}

QCoro::Task<> uploadMemoFile(BackendClient& client, QString storagePath, QString localPath,
                             std::optional<QString> contentType)
{
    StorageUploadOptions options;
    options.cacheControl = QStringLiteral("3600");
    // A retried command uploads to the same path again, so a file left there by an earlier attempt
    // has to be replaceable.
    options.overwrite = true;
    options.contentType = std::move(contentType);
    co_await client.storage().upload(QString::fromLatin1(SupabaseMemoCommandTransport::kBucket), storagePath, localPath,
                                     options);
}

QCoro::Task<> removeMemoFiles(BackendClient& client, QStringList storagePaths)
{
    co_await client.storage().remove(QString::fromLatin1(SupabaseMemoCommandTransport::kBucket), storagePaths);
}

Json decodePayload(const QString& text)
{
    std::optional<Json> payload = parseJson(text);
    if (!payload || !payload->is_object())
        throw AppFailure(QStringLiteral("The command payload is not a JSON object"));
    return std::move(*payload);
}

// The texts of a JSON list that are not blank, without repeats, in their first order.
QStringList distinctTexts(const QStringList& texts)
{
    QStringList kept;
    for (const QString& text : texts) {
        if (!text.trimmed().isEmpty() && !kept.contains(text))
            kept.append(text);
    }
    return kept;
}

// Lenient about the payload: a missing key or a value that is not a list gives an empty result,
// and entries that are not strings are skipped.
QStringList textsOfList(const Json& object, const char* key)
{
    QStringList texts;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array())
        return texts;
    for (const Json& value : *it) {
        if (value.is_string())
            texts.append(QString::fromStdString(value.get<std::string>()));
    }
    return texts;
}

// Paths that are not the memo's own are never removed: another member may have written them.
QStringList pathsOfMemo(const QStringList& paths, const QString& spaceId, const QString& memoId)
{
    QStringList kept;
    for (const QString& path : paths) {
        if (acceptsStoragePathOfMemo(path, MemoStoragePathOwner{spaceId, memoId}))
            kept.append(path);
    }
    return kept;
}

// Decides by SQLSTATE prefix or exact code whether trying again is pointless. "23505", a broken
// constraint, is permanent; connection errors in class 08 and any code not listed, such as
// "40001", are temporary.
bool isPermanentPostgresError(const QString& code)
{
    if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("PGRST3")))
        return false;
    return code == QLatin1String("42501") || code == QLatin1String("P0002") || code.startsWith(QLatin1String("22")) ||
           code.startsWith(QLatin1String("23"));
}

// The client refreshes and retries an expired login once; should the answer still say so, a later
// attempt with a fresh login can succeed, so it never counts as permanent.
bool saysTokenExpired(const QString& message)
{
    const QString text = message.toLower();
    return text.contains(QLatin1String("expired")) || text.contains(QLatin1String("\"exp\" claim"));
}

// The backend refusal as the outbox's failure; none for errors that pass unchanged.
std::optional<MemoCommandFailure> classify(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PostgrestError& refusal) {
        return MemoCommandFailure(refusal.code(), refusal.message(), isPermanentPostgresError(refusal.code()));
    } catch (const StorageError& refusal) {
        const QString status = refusal.status().value_or(QStringLiteral("storage_error"));
        // A 403 is permanent unless its message speaks of an expired login. A refusal without a
        // status becomes "storage_error", which matches neither code and so stays temporary.
        const bool permanent =
            (status == QLatin1String("400") || status == QLatin1String("403")) && !saysTokenExpired(refusal.message());
        return MemoCommandFailure(status, refusal.message(), permanent);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

// The three functions capture the client by reference, so it must outlive the returned backend and
// every copy of it.
MemoCommandBackend MemoCommandBackend::forClient(BackendClient& client)
{
    MemoCommandBackend backend;
    backend.executeCommand = [&client](OutboxCommand command, Json payload) {
        return executeMemoCommand(client, std::move(command), std::move(payload));
    };
    backend.uploadFile = [&client](QString storagePath, QString localPath, std::optional<QString> contentType) {
        return uploadMemoFile(client, std::move(storagePath), std::move(localPath), std::move(contentType));
    };
    backend.removeFiles = [&client](QStringList storagePaths) {
        return removeMemoFiles(client, std::move(storagePaths));
    };
    return backend;
}

SupabaseMemoCommandTransport::SupabaseMemoCommandTransport(MemoCommandBackend backend, AppDatabase& database,
                                                           MemoSyncAttachmentCache& cache)
    : m_backend(std::move(backend)), m_database(database), m_cache(cache)
{
}

QCoro::Task<> SupabaseMemoCommandTransport::send(OutboxCommand command)
{
    if (command.commandType == QLatin1String(AttachmentCleanup::kCommandType)) {
        co_await sendAttachmentCleanup(command);
        co_return;
    }
    // Lives in this frame and is filled through a pointer, so the paths uploaded before a failure
    // are still known after deliver has thrown.
    QStringList uploaded;
    std::exception_ptr error;
    try {
        co_await deliver(command, &uploaded);
    } catch (...) {
        // The exception is only stored here because C++ does not allow co_await inside a catch
        // handler, and the clean-up below has to wait.
        error = std::current_exception();
    }
    if (!error)
        co_return;
    const std::optional<MemoCommandFailure> failure = classify(error);
    if (!failure)
        std::rethrow_exception(error);
    // After a temporary failure the uploaded files stay, since the next attempt uses the same
    // paths. After a permanent one no attempt follows that would need them.
    if (failure->permanent() && !uploaded.isEmpty())
        co_await enqueueAndTryAttachmentCleanup(command, uploaded);
    throw *failure;
}

QCoro::Task<> SupabaseMemoCommandTransport::deliver(OutboxCommand command, QStringList* uploaded)
{
    Json payload = decodePayload(command.payloadJson);
    const bool bringsPhotos =
        command.commandType == QLatin1String("create") || command.commandType == QLatin1String("update");
    if (bringsPhotos) {
        const Json attachments = payload.value("attachments", Json(nullptr));
        // The payload always gets a list here: a missing or null value comes back from
        // uploadAttachments as an empty one. Uploading before the command runs keeps the backend
        // from recording a photo whose file has not arrived.
        payload["attachments"] = co_await uploadAttachments(command, attachments, uploaded);
    }
    co_await m_backend.executeCommand(command, payload);

    // Collected only after the backend accepted the command; a refused delete or update must leave
    // its files in place. A delete gives up the paths of its attachments, an update those it lists
    // as removed.
    QStringList obsolete;
    if (command.commandType == QLatin1String("delete")) {
        const Json attachments = payload.value("attachments", Json::array());
        if (attachments.is_array()) {
            for (const Json& entry : attachments) {
                if (const auto path = entry.is_object() ? photoStoragePath(entry) : std::nullopt;
                    path && !path->isEmpty())
                    obsolete.append(*path);
            }
        }
    } else if (command.commandType == QLatin1String("update")) {
        obsolete = textsOfList(payload, "removed_attachment_paths");
    }
    if (!obsolete.isEmpty())
        co_await enqueueAndTryAttachmentCleanup(command, obsolete);
}

QCoro::Task<Json> SupabaseMemoCommandTransport::uploadAttachments(OutboxCommand command, Json attachments,
                                                                  QStringList* uploaded)
{
    MemoStoragePathOwner owner;
    owner.spaceId = command.spaceId;
    owner.memoId = command.memoId;
    Json result = Json::array();
    if (!attachments.is_array())
        co_return result;
    // An entry that is not an object, has no storage path or has one outside this memo is left out
    // of both the upload and the sent list. One without a local path is sent on with no upload.
    for (const Json& entry : attachments) {
        if (!entry.is_object())
            continue;
        const std::optional<QString> storagePath = photoStoragePath(entry);
        if (!storagePath || storagePath->isEmpty())
            continue;
        if (!acceptsStoragePathOfMemo(*storagePath, owner))
            continue;
        const std::optional<QString> localPath = photoLocalPath(entry);
        if (localPath && !localPath->isEmpty()) {
            co_await m_backend.uploadFile(*storagePath, *localPath, photoContentType(entry));
            // Recorded only once the upload is done. If the third of three uploads fails, the list
            // holds the first two, which is what send may have to clean up.
            uploaded->append(*storagePath);
            MemoAttachment own = cacheableMemoPhoto(entry, *storagePath);
            own.localPath = *localPath;
            // The photo is already uploaded, so a std::exception from the cache is logged and the
            // command goes on.
            try {
                co_await m_cache.resolve(own, owner);
            } catch (const std::exception& error) {
                debugLine(QStringLiteral("Uploaded memo attachment could not be promoted to cache: path=") +
                          *storagePath + QStringLiteral(", error=") + describeError(error));
            }
        }
        result.push_back(sentMemoPhotoEntry(entry));
    }
    co_return result;
}

QCoro::Task<> SupabaseMemoCommandTransport::enqueueAndTryAttachmentCleanup(OutboxCommand command, QStringList paths)
{
    QStringList kept = pathsOfMemo(distinctTexts(paths), command.spaceId, command.memoId);
    if (kept.isEmpty())
        co_return;
    // Gives the stored clean-up the same list for the same set of paths, whatever order they came
    // in.
    std::sort(kept.begin(), kept.end());
    const AttachmentCleanup cleanup{.commandId = command.id,
                                    .spaceId = command.spaceId,
                                    .memoId = command.memoId,
                                    .paths = kept,
                                    .createdAt = command.createdAt};
    // Queued before anything is removed, so an interruption leaves an entry to retry. The entry is
    // dropped only after the removal went through, and a failed removal is logged without failing
    // the command that caused it.
    QCoro::Task<> queued = m_database.queueAttachmentCleanup(cleanup);
    co_await std::move(queued);
    try {
        co_await removeAndEvictAttachments(kept);
        QCoro::Task<> dropped = m_database.dropAttachmentCleanup(cleanup);
        co_await std::move(dropped);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("Memo attachment cleanup deferred: command=") + command.id +
                  QStringLiteral(", error=") + describeError(error));
    }
}

QCoro::Task<> SupabaseMemoCommandTransport::removeAndEvictAttachments(QStringList paths)
{
    // If the removal throws, no cache entry is evicted. Afterwards each path is evicted on its
    // own, so one failure does not stop the rest.
    co_await m_backend.removeFiles(paths);
    for (const QString& path : paths) {
        try {
            co_await m_cache.evictStoragePath(path);
        } catch (const std::exception& error) {
            debugLine(QStringLiteral("Removed memo attachment cache eviction failed: path=") + path +
                      QStringLiteral(", error=") + describeError(error));
        }
    }
}

QCoro::Task<> SupabaseMemoCommandTransport::sendAttachmentCleanup(OutboxCommand command)
{
    const Json payload = decodePayload(command.payloadJson);
    const QString ownerMemoId = AttachmentCleanup::memoIdOfQueued(command.memoId);
    // The queued paths are checked again, against the memo id recovered from the queue's own id.
    // If none is left, the command counts as delivered.
    const QStringList paths = pathsOfMemo(distinctTexts(textsOfList(payload, "paths")), command.spaceId, ownerMemoId);
    if (paths.isEmpty())
        co_return;
    std::exception_ptr error;
    try {
        co_await removeAndEvictAttachments(paths);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error)
        co_return;
    try {
        // Only a StorageError is converted here; other errors leave this function as they were
        // thrown.
        std::rethrow_exception(error);
    } catch (const StorageError& refusal) {
        // A queued clean-up is only ever retried and paused, never dead-lettered.
        throw MemoCommandFailure(refusal.status().value_or(QStringLiteral("storage_cleanup_error")), refusal.message(),
                                 false);
    }
}

}  // namespace orsel
