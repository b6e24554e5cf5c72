#pragma once

#include "core/platform/preference_store.h"

#include <QString>

#include <memory>

namespace orsel {

namespace preference_file_detail {
class PreferenceFile;
}

// The preference store kept as one JSON object in a file of the given folder. Every write reads
// the file again, changes one key and replaces the file atomically, so the two forms never drop
// each other's keys and a crash mid-write leaves the previous file intact. A file that cannot be
// parsed is moved aside (with a debug line) and the store starts empty. Keys of the
// synchronous-style form carry a fixed prefix inside the file.
class PreferenceStoreFile final : public PreferenceStore {
public:
    explicit PreferenceStoreFile(const QString& folder, const QString& fileName = QStringLiteral("preferences.json"));
    ~PreferenceStoreFile() override;

    QCoro::Task<std::shared_ptr<PreferenceCache>> cache() override;
    [[nodiscard]] std::shared_ptr<AsyncPreferences> async() override;

    [[nodiscard]] QString filePath() const;

    static constexpr const char* kCacheKeyPrefix = "orsel.";

private:
    std::shared_ptr<preference_file_detail::PreferenceFile> m_file;
    std::shared_ptr<PreferenceCache> m_cache;
    std::shared_ptr<AsyncPreferences> m_async;
};

}  // namespace orsel
