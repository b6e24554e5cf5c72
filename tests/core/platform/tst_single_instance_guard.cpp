#include "core/platform/single_instance_guard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace orsel;

namespace {

const char* const kFolderVariable = "ORSEL_INSTANCE_FOLDER";

// One start of the program, as far as the guard goes: "first" and then "revealed" for every later
// start that asks, or "later" and the end.
int runProgram(const QString& folder)
{
    SingleInstanceGuard guard(folder);
    if (guard.claim() == SingleInstanceGuard::Role::later) {
        std::fputs("later\n", stdout);
        return 0;
    }
    QObject::connect(&guard, &SingleInstanceGuard::revealRequested, [] {
        std::fputs("revealed\n", stdout);
        std::fflush(stdout);
    });
    std::fputs("first\n", stdout);
    std::fflush(stdout);
    // Runs until the test ends or kills it.
    return QCoreApplication::exec();
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

class TestSingleInstanceGuard : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QProcess> start(const QString& folder)
    {
        auto program = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kFolderVariable), folder);
        program->setProcessEnvironment(environment);
        program->start(QCoreApplication::applicationFilePath(), {});
        return program;
    }

    // Waits until the program has written the line (or ended), and answers what it wrote so far.
    static QByteArray outputUpTo(QProcess& program, const QByteArray& line, QByteArray& seen)
    {
        QDeadlineTimer hung(60'000);
        while (!seen.contains(line) && !hung.hasExpired()) {
            seen += program.readAllStandardOutput();
            if (seen.contains(line) || (program.state() == QProcess::NotRunning && !program.bytesAvailable()))
                break;
            program.waitForReadyRead(100);
        }
        return seen;
    }

private Q_SLOTS:
    void aLaterStartRevealsTheFirstAndEnds()
    {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("support 데이터"));
        const QString otherFolder = root.filePath(QStringLiteral("other"));

        auto first = start(folder);
        QByteArray firstOutput;
        QVERIFY(outputUpTo(*first, "first\n", firstOutput).contains("first\n"));
        const QStringList files = entriesOf(folder);

        auto later = start(folder);
        QVERIFY(later->waitForFinished(60'000));
        QCOMPARE(later->exitStatus(), QProcess::NormalExit);
        QCOMPARE(later->exitCode(), 0);
        QCOMPARE(later->readAllStandardOutput(), QByteArray("later\n"));
        QVERIFY(outputUpTo(*first, "revealed\n", firstOutput).contains("revealed\n"));
        // The later start left the folder as it found it.
        QCOMPARE(entriesOf(folder), files);

        // A program with data folders of its own runs beside the first.
        auto beside = start(otherFolder);
        QByteArray besideOutput;
        QVERIFY(outputUpTo(*beside, "first\n", besideOutput).contains("first\n"));
        QCOMPARE(first->state(), QProcess::Running);

        // A program that crashed leaves its folder to the next start.
        first->kill();
        QVERIFY(first->waitForFinished(60'000));
        auto next = start(folder);
        QByteArray nextOutput;
        QVERIFY(outputUpTo(*next, "first\n", nextOutput).contains("first\n"));

        for (QProcess* program : {beside.get(), next.get()}) {
            program->kill();
            program->waitForFinished(60'000);
        }
    }
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsSet(kFolderVariable))
        return runProgram(qEnvironmentVariable(kFolderVariable));
    TestSingleInstanceGuard test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_single_instance_guard.moc"
