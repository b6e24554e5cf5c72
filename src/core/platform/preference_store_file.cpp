#include "core/platform/preference_store_file.h"

#include "core/json/json.h"
#include "core/log/debug_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <functional>

namespace orsel {
namespace preference_file_detail {

// The file both forms share. Reads and writes are synchronous: the file is a few hundred bytes
// and doing them in place keeps every write in call order.
class PreferenceFile final {
public:
    explicit PreferenceFile(QString path) : m_path(std::move(path)) {}

    [[nodiscard]] const QString& path() const { return m_path; }

    // The file's object; empty when the file is missing or had to be moved aside.
    [[nodiscard]] Json read() const
    {
        QFile file(m_path);
        if (!file.exists())
            return Json::object();
        if (!file.open(QIODevice::ReadOnly))
            throw PreferenceStoreFailure(QStringLiteral("Preference file could not be read: ") + file.errorString());
        const QByteArray bytes = file.readAll();
        file.close();
        std::optional<Json> parsed = parseJson(bytes);
        if (parsed && parsed->is_object())
            return std::move(*parsed);
        moveAside();
        return Json::object();
    }

    // A change that leaves the object as it is writes nothing: the file already holds it, and each
    // write waits for the disk.
    void update(const std::function<void(Json&)>& change) const
    {
        Json root = read();
        const Json before = root;
        change(root);
        if (root != before)
            write(root);
    }

private:
    void write(const Json& root) const
    {
        const QFileInfo info(m_path);
        if (!QDir().mkpath(info.absolutePath()))
            throw PreferenceStoreFailure(QStringLiteral("Preference folder could not be created: ") +
                                         info.absolutePath());
        // QSaveFile writes a temporary file beside the target and renames it over the target only
        // after every byte is on disk.
        QSaveFile file(m_path);
        // Unbuffered, so a short write (full disk, size limit) shows in write()'s count; the
        // buffered flush inside commit() would let it pass silently.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw PreferenceStoreFailure(QStringLiteral("Preference file could not be written: ") + file.errorString());
        const QByteArray bytes = toJsonBytes(root);
        if (file.write(bytes) != bytes.size() || !file.commit())
            throw PreferenceStoreFailure(QStringLiteral("Preference file could not be written: ") + file.errorString());
    }

    // Keeps the unreadable file for inspection instead of overwriting it with the next write.
    void moveAside() const
    {
        const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzz"));
        QString target = m_path + QStringLiteral(".corrupt-") + stamp;
        for (int attempt = 1; QFile::exists(target); ++attempt)
            target = m_path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(attempt);
        if (!QFile::rename(m_path, target))
            throw PreferenceStoreFailure(QStringLiteral("Unreadable preference file could not be moved aside: ") +
                                         m_path);
        debugLine(QStringLiteral("Preference file could not be parsed; moved aside to ") + target);
    }

    QString m_path;
};

}  // namespace preference_file_detail

namespace {

using preference_file_detail::PreferenceFile;

std::string fileKey(const QString& key)
{
    return key.toStdString();
}

std::optional<QString> stringIn(const Json& values, const std::string& key)
{
    const auto it = values.find(key);
    if (it == values.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<bool> boolIn(const Json& values, const std::string& key)
{
    const auto it = values.find(key);
    if (it == values.end() || !it->is_boolean())
        return std::nullopt;
    return it->get<bool>();
}

class FilePreferenceCache final : public PreferenceCache {
public:
    FilePreferenceCache(std::shared_ptr<PreferenceFile> file, Json values)
        : m_file(std::move(file)), m_values(std::move(values))
    {
    }

    [[nodiscard]] std::optional<QString> getString(const QString& key) const override
    {
        return stringIn(m_values, fileKey(key));
    }
    [[nodiscard]] std::optional<bool> getBool(const QString& key) const override
    {
        return boolIn(m_values, fileKey(key));
    }
    QCoro::Task<> setString(QString key, QString value) override { co_await set(key, value.toStdString()); }
    QCoro::Task<> setBool(QString key, bool value) override { co_await set(key, value); }

    QCoro::Task<> remove(QString key) override
    {
        const std::string stored = prefixed(key);
        m_file->update([&](Json& root) { root.erase(stored); });
        m_values.erase(fileKey(key));
        co_return;
    }

private:
    static std::string prefixed(const QString& key) { return PreferenceStoreFile::kCacheKeyPrefix + fileKey(key); }

    QCoro::Task<> set(QString key, Json value)
    {
        const std::string stored = prefixed(key);
        m_file->update([&](Json& root) { root[stored] = value; });
        // The copy changes only after the file did, so it never shows a value that was not saved.
        m_values[fileKey(key)] = std::move(value);
        co_return;
    }

    std::shared_ptr<PreferenceFile> m_file;
    Json m_values;
};

class FileAsyncPreferences final : public AsyncPreferences {
public:
    explicit FileAsyncPreferences(std::shared_ptr<PreferenceFile> file) : m_file(std::move(file)) {}

    QCoro::Task<std::optional<QString>> getString(QString key) override
    {
        co_return stringIn(m_file->read(), fileKey(key));
    }
    QCoro::Task<std::optional<bool>> getBool(QString key) override { co_return boolIn(m_file->read(), fileKey(key)); }

    QCoro::Task<> setString(QString key, QString value) override
    {
        const std::string stored = fileKey(key);
        m_file->update([&](Json& root) { root[stored] = value.toStdString(); });
        co_return;
    }

    QCoro::Task<> setBool(QString key, bool value) override
    {
        const std::string stored = fileKey(key);
        m_file->update([&](Json& root) { root[stored] = value; });
        co_return;
    }

    QCoro::Task<> remove(QString key) override
    {
        const std::string stored = fileKey(key);
        m_file->update([&](Json& root) { root.erase(stored); });
        co_return;
    }

private:
    std::shared_ptr<PreferenceFile> m_file;
};

// The synchronous-style form's own keys, without their prefix.
Json cachedValues(const Json& root)
{
    const std::string prefix = PreferenceStoreFile::kCacheKeyPrefix;
    Json values = Json::object();
    for (const auto& [key, value] : root.items()) {
        if (key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0)
            values[key.substr(prefix.size())] = value;
    }
    return values;
}

}  // namespace

PreferenceStoreFile::PreferenceStoreFile(const QString& folder, const QString& fileName)
    : m_file(std::make_shared<PreferenceFile>(QDir(folder).filePath(fileName))),
      m_async(std::make_shared<FileAsyncPreferences>(m_file))
{
}

PreferenceStoreFile::~PreferenceStoreFile() = default;

QCoro::Task<std::shared_ptr<PreferenceCache>> PreferenceStoreFile::cache()
{
    if (!m_cache)
        m_cache = std::make_shared<FilePreferenceCache>(m_file, cachedValues(m_file->read()));
    // A copy: QCoro's co_return of a non-const lvalue moves from it, which would empty m_cache.
    std::shared_ptr<PreferenceCache> shared = m_cache;
    co_return shared;
}

std::shared_ptr<AsyncPreferences> PreferenceStoreFile::async()
{
    return m_async;
}

QString PreferenceStoreFile::filePath() const
{
    return m_file->path();
}

}  // namespace orsel
