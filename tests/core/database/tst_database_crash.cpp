#include "core/database/app_database.h"
#include "await_task.h"

#include <limits>

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace orsel;

namespace {

const char* const kWriterVariable = "ORSEL_CRASH_WRITER_DATABASE";

// One change as the local data source makes it: memo rows and their commands in one transaction.
QCoro::Task<> writeBatch(AppDatabase& db, qint64 batch)
{
    return db.transaction([&db, batch](DatabaseTransaction& tx) -> QCoro::Task<> {
        for (int index = 0; index < 3; ++index) {
            const QString memoId =
                QStringLiteral("%1-%2-%3").arg(QCoreApplication::applicationPid()).arg(batch).arg(index);
            LocalMemosCompanion memo;
            memo.id = memoId;
            memo.spaceId = QStringLiteral("space");
            memo.authorId = QStringLiteral("author");
            memo.content = QStringLiteral("충돌 시험 메모 %1").arg(batch);
            memo.createdAt = DateTime::fromDatabaseSeconds(batch);
            memo.syncState = QStringLiteral("pending");
            co_await db.localMemos().insert(tx, memo);
            OutboxCommandsCompanion command;
            command.id = QStringLiteral("c-") + memoId;
            command.spaceId = QStringLiteral("space");
            command.memoId = memoId;
            command.commandType = QStringLiteral("create");
            command.createdAt = DateTime::fromDatabaseSeconds(batch);
            co_await db.outboxCommands().insert(tx, command);
        }
    });
}

QCoro::Task<> writeUntilKilled(AppDatabase* db)
{
    co_await db->deadLetterCount(QStringLiteral("space"));
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (qint64 batch = 0;; ++batch)
        co_await writeBatch(*db, batch);
}

int runWriter(const QString& path)
{
    auto db = AppDatabase::atPath(path);
    // Runs until the test kills this process.
    orsel::test::awaitTask(writeUntilKilled(db.get()), std::numeric_limits<int>::max());
    return 0;
}

QString scalar(SqliteConnection& connection, const QString& sql)
{
    QString value;
    connection.query(sql, {}, [&](const SqliteRow& row) {
        const SqlValue cell = row.value(0);
        if (const auto* text = std::get_if<QString>(&cell))
            value = *text;
        else if (const auto* number = std::get_if<std::int64_t>(&cell))
            value = QString::number(*number);
    });
    return value;
}

}  // namespace

class TestDatabaseCrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedWriterLeavesWholeChanges();
};

void TestDatabaseCrash::killedWriterLeavesWholeChanges()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("crash.sqlite"));
    int memoRows = 0;
    for (int round = 0; round < 30; ++round) {
        QProcess writer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kWriterVariable), path);
        writer.setProcessEnvironment(environment);
        writer.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(writer.waitForStarted());
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT(
            (output += writer.readAllStandardOutput()).contains("ready") || writer.state() != QProcess::Running, 20000);
        QVERIFY2(writer.state() == QProcess::Running, writer.readAllStandardError().constData());
        QTest::qWait(int(QRandomGenerator::global()->bounded(20, 250)));
        writer.kill();
        QVERIFY(writer.waitForFinished(10000));

        auto connection = SqliteConnection::open(path, SqliteConnection::Mode::ReadWriteCreate);
        QCOMPARE(scalar(*connection, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QCOMPARE(scalar(*connection, QStringLiteral("SELECT count(*) FROM local_memos AS m WHERE NOT EXISTS "
                                                    "(SELECT 1 FROM outbox_commands AS c WHERE c.memo_id = m.id)")),
                 QStringLiteral("0"));
        QCOMPARE(scalar(*connection, QStringLiteral("SELECT count(*) FROM outbox_commands AS c WHERE NOT EXISTS "
                                                    "(SELECT 1 FROM local_memos AS m WHERE m.id = c.memo_id)")),
                 QStringLiteral("0"));
        QCOMPARE(scalar(*connection, QStringLiteral("SELECT count(*) % 3 FROM local_memos")), QStringLiteral("0"));
        memoRows = scalar(*connection, QStringLiteral("SELECT count(*) FROM local_memos")).toInt();
    }
    QVERIFY(memoRows > 0);
}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsSet(kWriterVariable))
        return runWriter(qEnvironmentVariable(kWriterVariable));
    TestDatabaseCrash test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_database_crash.moc"
