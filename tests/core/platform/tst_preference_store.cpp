/*
 * Tests the preference store on real files in temporary folders, through its two forms: a cache
 * that answers from a copy in memory, and an async form whose reads are awaited. Several tests
 * write through one store and open a second one on the same folder to see what reached the file.
 * Write failures come from the kernel's file size limit, either as an error in this process or as
 * the death of a forked child. Other tests put raw bytes in the file before the store reads it.
 */
#include "core/platform/preference_store_file.h"
#include "task_failure.h"
#include "await_task.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orsel;
using orsel::test::awaitTask;

namespace {

// A file that cannot be opened gives an empty array, just as an empty file does, so a test that
// cares about the difference asks QFile::exists.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed QVERIFY marks the test as failed but returns from this helper only; the caller runs on.
void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Matches the fixed start of the name, so the tests do not depend on what follows "corrupt-".
QStringList corruptCopies(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::Files);
}

// While it lives, files of this process may grow to the given size only, and a write past it fails
// (the signal that would end the process is ignored), as on a full disk.
class FileSizeLimit final {
public:
    // The initializer runs before the body, so the signal is already ignored when the limit drops.
    // In the other order a write in between could end the process.
    explicit FileSizeLimit(rlim_t bytes) : m_previousHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limited = m_saved;
        // Only the soft limit is lowered. The hard one stays, which lets an unprivileged process
        // raise the soft limit again in the destructor.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        // The limit is lifted before the old handler returns, so a low limit never meets a signal
        // that could end the process.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    // A copy would restore the limit and the handler when it dies, while the original still relies
    // on them.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    void (*m_previousHandler)(int);
    rlimit m_saved{};
};

// Runs a write in a child process whose file size limit is far below the new file, so the kernel
// kills it in the middle of writing, as a crash or a power cut would.
bool crashWhileWriting(const QString& folder, const QString& key, const QString& value)
{
    // The child works on its own copy of the process, so its limit and signal handling do not
    // touch the tests in the parent.
    const pid_t child = fork();
    if (child == 0) {
        // An ignored signal is inherited through fork, so the default action, which ends the
        // process, is set explicitly.
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // The caller writes a value of 4096 characters, so the new file cannot fit into 256 bytes.
        limit.rlim_cur = 256;
        setrlimit(RLIMIT_FSIZE, &limit);
        PreferenceStoreFile store(folder);
        test::waitForFailure(store.async()->setString(key, value));
        // Reached only if the kernel did not kill the child. _exit skips the exit handlers and
        // buffers copied from the parent, and the status 0 makes the function answer false.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // True only for a death by the size signal. A normal exit or another crash does not count.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

}  // namespace

// There are no shared fields and each test makes its own folder, so the tests do not depend on
// their order.
class TestPreferenceStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valuesSurviveARestart_data();
    void valuesSurviveARestart();
    void formsKeepEachOthersKeys();
    void cacheReadsItsCopyAndWritesThrough();
    void otherTypesReadAsNone();
    void crashMidWriteKeepsPreviousFile();
    void failedWriteKeepsFileAndCopy();
    void aWriteThatChangesNothingLeavesTheFile();
    void unparsableFileIsMovedAside_data();
    void unparsableFileIsMovedAside();
};

void TestPreferenceStore::valuesSurviveARestart_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << QStringLiteral("auth.recent_account_email") << QStringLiteral("kim@example.com");
    QTest::newRow("korean") << QStringLiteral("spaces.selectedSpaceId.사용자") << QStringLiteral("우리 가족 공간");
    // Holds a joined emoji, quotes, a backslash and a trailing space, all of which must survive
    // the way through JSON.
    QTest::newRow("emoji") << QStringLiteral("note.😀") << QStringLiteral("🐻‍❄️ and \"quotes\" \\ ");
    QTest::newRow("empty value") << QStringLiteral("empty") << QString();
}

void TestPreferenceStore::valuesSurviveARestart()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QTemporaryDir folder;
    // Neither of these two folders exists yet, so the store has to create the path itself.
    const QString nested = folder.filePath(QStringLiteral("com.orselbim/orsel_bim"));
    {
        PreferenceStoreFile store(nested);
        const auto cache = awaitTask(store.cache());
        awaitTask(cache->setString(key, value));
        // The same key goes through both forms, and each form must later find its own value.
        awaitTask(store.async()->setString(key, value));
        awaitTask(store.async()->setBool(key + QStringLiteral(".flag"), true));
    }
    PreferenceStoreFile restarted(nested);
    QCOMPARE(awaitTask(restarted.cache())->getString(key), std::optional<QString>(value));
    QCOMPARE(awaitTask(restarted.async()->getString(key)), std::optional<QString>(value));
    QCOMPARE(awaitTask(restarted.async()->getBool(key + QStringLiteral(".flag"))), std::optional<bool>(true));
}

void TestPreferenceStore::formsKeepEachOthersKeys()
{
    QTemporaryDir folder;
    PreferenceStoreFile store(folder.path());
    const auto cache = awaitTask(store.cache());
    awaitTask(cache->setString(QStringLiteral("a"), QStringLiteral("cached")));
    awaitTask(store.async()->setString(QStringLiteral("b"), QStringLiteral("async")));
    // The cache loaded before "b" existed; its next write must not drop it.
    awaitTask(cache->setString(QStringLiteral("c"), QStringLiteral("cached too")));
    // Removes the key from the async form only; the cache's "a" must still be there after
    // reopening.
    awaitTask(store.async()->remove(QStringLiteral("a")));

    PreferenceStoreFile restarted(folder.path());
    const auto reloaded = awaitTask(restarted.cache());
    QCOMPARE(reloaded->getString(QStringLiteral("a")), std::optional<QString>(QStringLiteral("cached")));
    QCOMPARE(reloaded->getString(QStringLiteral("c")), std::optional<QString>(QStringLiteral("cached too")));
    // Each form sees its own keys alone: "b" was written through the async form, so the cache does
    // not know it.
    QCOMPARE(reloaded->getString(QStringLiteral("b")), std::nullopt);
    QCOMPARE(awaitTask(restarted.async()->getString(QStringLiteral("b"))),
             std::optional<QString>(QStringLiteral("async")));
    QCOMPARE(awaitTask(restarted.async()->getString(QStringLiteral("a"))), std::nullopt);
}

void TestPreferenceStore::cacheReadsItsCopyAndWritesThrough()
{
    QTemporaryDir folder;
    PreferenceStoreFile store(folder.path());
    const auto cache = awaitTask(store.cache());
    // A second request must give the same cache object, not a second copy that could drift from
    // the first.
    QCOMPARE(awaitTask(store.cache()), cache);
    awaitTask(cache->setString(QStringLiteral("k"), QStringLiteral("v")));
    // With the file gone, the next read can only be answered from memory.
    QFile::remove(store.filePath());
    QCOMPARE(cache->getString(QStringLiteral("k")), std::optional<QString>(QStringLiteral("v")));
    awaitTask(cache->remove(QStringLiteral("k")));
    QCOMPARE(cache->getString(QStringLiteral("k")), std::nullopt);
    // The file was deleted above, so this write has to leave a complete new one. The reopened
    // store finds "j" and no longer "k".
    awaitTask(cache->setString(QStringLiteral("j"), QStringLiteral("w")));
    PreferenceStoreFile reopened(folder.path());
    const auto reread = awaitTask(reopened.cache());
    QCOMPARE(reread->getString(QStringLiteral("j")), std::optional<QString>(QStringLiteral("w")));
    QCOMPARE(reread->getString(QStringLiteral("k")), std::nullopt);
}

void TestPreferenceStore::aWriteThatChangesNothingLeavesTheFile()
{
    QTemporaryDir folder;
    PreferenceStoreFile store(folder.path());
    const auto cache = awaitTask(store.cache());
    awaitTask(cache->setString(QStringLiteral("k"), QStringLiteral("v")));
    awaitTask(store.async()->setBool(QStringLiteral("b"), true));
    const QByteArray before = readAll(store.filePath());

    // With no room for any file, only the writes that change something fail.
    std::exception_ptr failure;
    {
        // At a limit of 0 not one byte can be written. The four calls below set values already
        // stored or remove absent keys, so they must finish without touching the file; changing
        // "v" to "w" must fail.
        const FileSizeLimit noRoom(0);
        awaitTask(cache->setString(QStringLiteral("k"), QStringLiteral("v")));
        awaitTask(store.async()->setBool(QStringLiteral("b"), true));
        awaitTask(cache->remove(QStringLiteral("absent")));
        awaitTask(store.async()->remove(QStringLiteral("absent")));
        failure = test::waitForFailure(cache->setString(QStringLiteral("k"), QStringLiteral("w")));
    }

    // Checked after the limit is lifted, since it would also apply to a test log that goes to a
    // file.
    QVERIFY(test::failureMessage<PreferenceStoreFailure>(failure).startsWith(
        QStringLiteral("Preference file could not be written: ")));
    QCOMPARE(readAll(store.filePath()), before);
}

void TestPreferenceStore::otherTypesReadAsNone()
{
    QTemporaryDir folder;
    PreferenceStoreFile store(folder.path());
    // Each value has a type other than the one asked for. The entries with the "orsel." prefix are
    // there for the cache, which is asked for "flag" and "text" without it.
    writeRaw(store.filePath(), R"({"number":3,"flag":"yes","orsel.flag":1,"orsel.text":false})");
    QCOMPARE(awaitTask(store.async()->getString(QStringLiteral("number"))), std::nullopt);
    // No conversion takes place: the text "yes" is not read as true, just as the number 3 above is
    // not read as text.
    QCOMPARE(awaitTask(store.async()->getBool(QStringLiteral("flag"))), std::nullopt);
    const auto cache = awaitTask(store.cache());
    QCOMPARE(cache->getBool(QStringLiteral("flag")), std::nullopt);
    QCOMPARE(cache->getString(QStringLiteral("text")), std::nullopt);
    // Values the store does not understand stay in the file.
    awaitTask(cache->setString(QStringLiteral("new"), QStringLiteral("x")));
    QVERIFY(readAll(store.filePath()).contains(R"("number":3)"));
}

void TestPreferenceStore::crashMidWriteKeepsPreviousFile()
{
    QTemporaryDir folder;
    {
        PreferenceStoreFile store(folder.path());
        awaitTask(store.async()->setString(QStringLiteral("kept"), QStringLiteral("이전 값")));
    }
    // The path is built by hand because the store is already gone; it also pins the file name.
    const QByteArray before = readAll(QDir(folder.path()).filePath(QStringLiteral("preferences.json")));

    QVERIFY(crashWhileWriting(folder.path(), QStringLiteral("big"), QString(4096, QLatin1Char('x'))));

    PreferenceStoreFile restarted(folder.path());
    // Byte for byte the old file, so the interrupted write never touched it in place.
    QCOMPARE(readAll(restarted.filePath()), before);
    QCOMPARE(awaitTask(restarted.async()->getString(QStringLiteral("kept"))),
             std::optional<QString>(QStringLiteral("이전 값")));
    // A copy moved aside would mean that the restarted store had found a damaged file.
    QVERIFY(corruptCopies(folder.path()).isEmpty());
}

void TestPreferenceStore::failedWriteKeepsFileAndCopy()
{
    QTemporaryDir folder;
    PreferenceStoreFile store(folder.path());
    const auto cache = awaitTask(store.cache());
    awaitTask(cache->setString(QStringLiteral("k"), QStringLiteral("old")));
    const QByteArray before = readAll(store.filePath());

    // A file-size limit makes the write fail part-way, as a full disk would.
    std::exception_ptr failure;
    {
        // The new value has 1024 characters, so the write cannot be completed within 64 bytes.
        const FileSizeLimit small(64);
        failure = test::waitForFailure(cache->setString(QStringLiteral("k"), QString(1024, QLatin1Char('n'))));
    }

    QVERIFY(test::failureMessage<PreferenceStoreFailure>(failure).startsWith(
        QStringLiteral("Preference file could not be written: ")));
    QCOMPARE(readAll(store.filePath()), before);
    // The copy in memory must not run ahead of the file: after a failed write it still answers
    // "old".
    QCOMPARE(cache->getString(QStringLiteral("k")), std::optional<QString>(QStringLiteral("old")));
}

void TestPreferenceStore::unparsableFileIsMovedAside_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("cut off") << QByteArray(R"({"orsel.auth.recent_account_email":"kim@exa)");
    // Valid JSON, but a list holds no keys, so it is treated like a damaged file.
    QTest::newRow("not an object") << QByteArray(R"(["a", "b"])");
    QTest::newRow("empty file") << QByteArray();
    // The length is given because the text contains a zero byte, where a plain conversion would
    // stop: 4 escaped bytes and 7 letters make 11.
    QTest::newRow("binary") << QByteArray("\xff\xfe\x00\x01garbage", 11);
    QTest::newRow("korean text") << QByteArray("설정 파일이 아닙니다");
}

void TestPreferenceStore::unparsableFileIsMovedAside()
{
    QFETCH(QByteArray, content);
    QTemporaryDir folder;
    PreferenceStoreFile store(folder.path());
    // Written after the store is built and still noticed, since the file is read when the cache is
    // asked for.
    writeRaw(store.filePath(), content);

    // Has to be registered before the load. The test also fails if the message does not appear.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral(
                             "^Preference file could not be parsed; moved aside to .*preferences\\.json\\.corrupt-")));
    const auto cache = awaitTask(store.cache());
    QCOMPARE(cache->getString(QStringLiteral("auth.recent_account_email")), std::nullopt);

    const QStringList copies = corruptCopies(folder.path());
    QCOMPARE(copies.size(), 1);
    QCOMPARE(readAll(QDir(folder.path()).filePath(copies.first())), content);
    // Together with the unchanged copy this shows a move: the bad file no longer stands in the way
    // of the next write.
    QVERIFY(!QFile::exists(store.filePath()));

    awaitTask(cache->setString(QStringLiteral("k"), QStringLiteral("새 값")));
    PreferenceStoreFile restarted(folder.path());
    QCOMPARE(awaitTask(restarted.cache())->getString(QStringLiteral("k")),
             std::optional<QString>(QStringLiteral("새 값")));
    // Still one copy, so the new file was readable and the restart moved nothing aside.
    QCOMPARE(corruptCopies(folder.path()).size(), 1);
}

QTEST_GUILESS_MAIN(TestPreferenceStore)
#include "tst_preference_store.moc"
