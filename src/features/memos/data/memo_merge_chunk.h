#pragma once

#include "core/database/sql_value.h"
#include "core/time/date_time.h"
#include "features/memos/application/memo_photo_folders.h"
#include "features/memos/data/memo_json_columns.h"
#include "features/memos/data/remote_memo_row.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orsel {

// What every row of a merged page shares.
struct MemoMergeContext {
    // The merged space; every row converted was checked to belong to it.
    QString spaceId;
    // The created time of a row that names none.
    DateTime fetchedAt;
    // A local path is kept only where the cache keeps the memo's own photos.
    MemoPhotoFolders folders;
};

// Backend rows converted into the values of their "local_memos" upserts, so the database worker
// only binds and steps. Every text value points into the chunk's one text buffer: a page converted
// into thousands of small blocks would pay for each twice, once here and again when it is freed.
// Moving a chunk keeps its values valid; copying it does not.
class PreparedMemoChunk final {
public:
    struct Row {
        QString id;
        // The stored photo list, pointing into the chunk's text.
        QByteArray attachmentsText;
        // Photos of the new version that have a local copy.
        QSet<QString> localPaths;
    };

    PreparedMemoChunk() = default;
    PreparedMemoChunk(PreparedMemoChunk&&) noexcept = default;
    PreparedMemoChunk& operator=(PreparedMemoChunk&&) noexcept = default;
    PreparedMemoChunk(const PreparedMemoChunk&) = delete;
    PreparedMemoChunk& operator=(const PreparedMemoChunk&) = delete;

    [[nodiscard]] static PreparedMemoChunk convert(std::span<const RemoteMemoRow* const> rows,
                                                   const MemoMergeContext& context);

    [[nodiscard]] const std::vector<Row>& rows() const { return m_rows; }
    // Every column of the row's upsert, in table order.
    [[nodiscard]] std::span<const SqlValue> valuesOf(std::size_t row) const;

private:
    // Where a text lies in the chunk's text.
    struct TextSpan {
        std::size_t offset;
        std::size_t size;
    };
    // A value whose text is written but which does not point there yet: the text may still grow.
    struct PendingText {
        std::size_t value;
        TextSpan span;
    };

    void appendRow(const RemoteMemoRow& row, const MemoMergeContext& context, TextSpan space);
    TextSpan write(const QByteArray& utf8);
    void appendText(TextSpan span);
    void appendText(const QString& text);
    void appendText(const std::optional<QString>& text);
    void appendJson(const JsonObjects& objects);
    void pointTextsIntoBuffer();

    // Written while converting; then moved behind a pointer that never moves, before any value
    // points into it.
    std::string m_writing;
    std::unique_ptr<const std::string> m_text;
    std::vector<SqlValue> m_values;
    std::vector<Row> m_rows;
    std::vector<PendingText> m_pending;
    // Per row, where its photo list lies in the text, until the text is complete.
    std::vector<TextSpan> m_attachmentSpans;
};

}  // namespace orsel
