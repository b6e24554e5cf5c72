#pragma once

#include "core/util/app_failure.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace orsel {

// A preference file that could not be read or written. Callers log it and go on.
class PreferenceStoreFailure : public AppFailure {
public:
    using AppFailure::AppFailure;
};

// The synchronous-style form: reads come from an in-memory copy loaded once; writes go to the
// file and then to the copy. A value of another type than asked for reads as none.
class PreferenceCache {
public:
    virtual ~PreferenceCache() = default;

    [[nodiscard]] virtual std::optional<QString> getString(const QString& key) const = 0;
    [[nodiscard]] virtual std::optional<bool> getBool(const QString& key) const = 0;
    virtual QCoro::Task<> setString(QString key, QString value) = 0;
    virtual QCoro::Task<> setBool(QString key, bool value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

// The asynchronous form: every read and write goes to the file; nothing is kept in memory.
class AsyncPreferences {
public:
    virtual ~AsyncPreferences() = default;

    virtual QCoro::Task<std::optional<QString>> getString(QString key) = 0;
    virtual QCoro::Task<std::optional<bool>> getBool(QString key) = 0;
    virtual QCoro::Task<> setString(QString key, QString value) = 0;
    virtual QCoro::Task<> setBool(QString key, bool value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

// The persistent key-value preference store of this computer, in both forms. The two forms do
// not see each other's keys.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    // The shared synchronous-style handle; every call gives the same one once it is loaded.
    virtual QCoro::Task<std::shared_ptr<PreferenceCache>> cache() = 0;
    [[nodiscard]] virtual std::shared_ptr<AsyncPreferences> async() = 0;
};

}  // namespace orsel
