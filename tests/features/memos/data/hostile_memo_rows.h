#pragma once

#include "core/json/json.h"

#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace orsel::test {

// Backend rows as a hostile or broken backend could send them: every field missing, mistyped, huge,
// out of range, nested thousands deep, or naming files and objects that are not the row's. Seeded, so
// a failing run can be repeated. Each row also says whether the merge rules keep it.
class HostileMemoRows final {
public:
    struct Files {
        // A photo object that exists in storage, per memo id of the valid rows that carry one.
        QString spaceId;
        // Files outside the program's folders that rows name as local copies.
        QStringList outside;
        // Ids of memos this user keeps under another space; rows that reuse them must not take them over.
        QStringList otherSpaceIds;
    };

    HostileMemoRows(quint32 seed, Files files);

    // A memo row; valid rows are also listed in keptIds, and their photo in photoPaths.
    Json memoRow(int index);
    // A receipt of the signed-in user (or another member); kept ones are listed in keptReceipts.
    Json receiptRow(int index, const QString& userId);

    QSet<QString> keptIds;
    QSet<QString> deletedIds;
    QSet<QString> keptReceipts;
    // Storage paths of the photos that valid, not deleted rows carry and storage holds.
    QSet<QString> photoPaths;

private:
    [[nodiscard]] bool chance(int percent) { return int(m_random.bounded(100)) < percent; }
    // A time text that reads as a time (or as none), or a value that makes the row undecodable.
    Json time(bool& decodable);
    Json text(const std::string& good, bool required, bool& decodable);
    Json items();
    Json attachments(const QString& memoId, bool& hasPhoto);

    QRandomGenerator m_random;
    Files m_files;
};

}  // namespace orsel::test
