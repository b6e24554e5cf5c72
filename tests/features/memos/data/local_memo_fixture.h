#pragma once

#include "core/database/app_database.h"
#include "await_task.h"
#include "features/memos/data/drift_memo_local_data_source.h"
#include "features/memos/data/memo_json_columns.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace orsel::test {

inline const QString kSpace = QStringLiteral("space-1");
inline const QString kOtherSpace = QStringLiteral("space-2");
inline const QString kMe = QStringLiteral("user-me");
inline const QString kPartner = QStringLiteral("user-partner");

// A memo row of kSpace by kPartner, synced, created at the given second.
[[nodiscard]] LocalMemosCompanion storedMemo(const QString& id, double sortOrder = 1024.0,
                                             std::int64_t createdSeconds = 1'770'000'000);

// A real database file in a temporary folder with the local data source over it, plus the
// user's photo staging and cache folders and a folder outside both.
class LocalMemoFixture final {
public:
    LocalMemoFixture();
    ~LocalMemoFixture();
    LocalMemoFixture(const LocalMemoFixture&) = delete;
    LocalMemoFixture& operator=(const LocalMemoFixture&) = delete;

    [[nodiscard]] AppDatabase& database() { return *m_database; }
    [[nodiscard]] DriftMemoLocalDataSource& source() { return *m_source; }
    [[nodiscard]] QString stagingFolder() const { return m_folder.filePath(QStringLiteral("staging")); }
    [[nodiscard]] QString cacheFolder() const { return m_folder.filePath(QStringLiteral("cache")); }
    [[nodiscard]] QString outsideFolder() const { return m_folder.filePath(QStringLiteral("outside")); }

    void insertMemo(const LocalMemosCompanion& row);
    [[nodiscard]] LocalMemo memo(const QString& id);
    [[nodiscard]] std::vector<LocalMemo> memos();
    [[nodiscard]] std::vector<OutboxCommand> commands();
    [[nodiscard]] std::vector<LocalMemoReceipt> receipts();
    // "type payload" of every queued command, oldest first.
    [[nodiscard]] QStringList commandTexts();
    // Every row of the memo, receipt, outbox and cursor tables as text, for before-and-after comparisons.
    [[nodiscard]] QString snapshot();

    // Makes every write of the kind ("INSERT", "UPDATE") to table fail inside SQLite, when the
    // condition holds (e.g. NEW.id = 'x').
    void failWrites(const QString& kind, const QString& table, const QString& condition = {});
    // A small file with the given name in folder; answers its path.
    QString writeFile(const QString& folder, const QString& name);

private:
    QTemporaryDir m_folder;
    std::unique_ptr<AppDatabase> m_database;
    std::unique_ptr<DriftMemoLocalDataSource> m_source;
    int m_triggers = 0;
};

}  // namespace orsel::test
