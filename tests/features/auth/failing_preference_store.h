#pragma once

#include "core/platform/preference_store.h"

namespace orsel::test {

// A preference store whose every read and write fails, as when the file cannot be opened.
class FailingPreferenceStore final : public PreferenceStore {
public:
    QCoro::Task<std::shared_ptr<PreferenceCache>> cache() override;
    [[nodiscard]] std::shared_ptr<AsyncPreferences> async() override;
};

}  // namespace orsel::test
