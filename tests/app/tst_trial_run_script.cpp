// The trial command (scripts/run.sh) against stand-ins: a copy of the script in a folder of its own,
// with set-up and build steps that do nothing, a program and a test backend that only record that
// they were started, and a process named like the program that holds the first user's lock file.

#include "app/source_tree.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using orsel::test::sourceTreeFile;

namespace {

// Only a script that hangs comes near this.
constexpr int kScriptLimitMs = 120000;

bool writeExecutable(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QByteArray recorder(const QString& logPath, const QByteArray& name)
{
    return "#!/usr/bin/env bash\necho \"" + name + " $*\" >> '" + logPath.toUtf8() + "'\n";
}

}  // namespace

class TestTrialRunScript : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void aRunningFirstProgramGetsNoNewBackend_data();
    void aRunningFirstProgramGetsNoNewBackend();

private:
    [[nodiscard]] QString started() const;
    // Runs the copied script; answers its output.
    QString runScript();

    std::unique_ptr<QTemporaryDir> m_root;
    QProcess m_firstProgram;
    quint16 m_port = 0;
    QTcpServer m_backend;
};

void TestTrialRunScript::init()
{
    const QString script = sourceTreeFile(QStringLiteral("scripts/run.sh"));
    QVERIFY2(!script.isEmpty(), "scripts/run.sh is not found beside the tests");
    m_root = std::make_unique<QTemporaryDir>();
    const QString root = m_root->path();
    QVERIFY(QDir().mkpath(root + QStringLiteral("/scripts")));
    QVERIFY(QFile::copy(script, root + QStringLiteral("/scripts/run.sh")));
    const QString log = root + QStringLiteral("/started.log");
    QVERIFY(writeExecutable(root + QStringLiteral("/scripts/setup.sh"), "exit 0\n"));
    QVERIFY(writeExecutable(root + QStringLiteral("/scripts/build.sh"), "exit 0\n"));
    QVERIFY(writeExecutable(root + QStringLiteral("/build/trial/orsel_bim"), recorder(log, "program")));
    QVERIFY(writeExecutable(root + QStringLiteral("/build/trial/test_backend/orsel_test_backend"),
                            recorder(log, "backend")));
    // A free port for the trial, taken by the stand-in backend only where a row wants one.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    m_port = probe.serverPort();
    probe.close();
}

void TestTrialRunScript::cleanup()
{
    m_backend.close();
    if (m_firstProgram.state() != QProcess::NotRunning) {
        m_firstProgram.kill();
        m_firstProgram.waitForFinished();
    }
    m_root.reset();
}

QString TestTrialRunScript::started() const
{
    QFile file(m_root->filePath(QStringLiteral("started.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

QString TestTrialRunScript::runScript()
{
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORSEL_TRIAL_PORT"), QString::number(m_port));
    environment.remove(QStringLiteral("SUPABASE_URL"));
    environment.remove(QStringLiteral("SUPABASE_PUBLISHABLE_KEY"));
    script.setProcessEnvironment(environment);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.setStandardInputFile(QProcess::nullDevice());
    script.start(QStringLiteral("bash"), {m_root->filePath(QStringLiteral("scripts/run.sh"))});
    if (!script.waitForFinished(kScriptLimitMs))
        script.kill();
    return QString::fromUtf8(script.readAll());
}

void TestTrialRunScript::aRunningFirstProgramGetsNoNewBackend_data()
{
    QTest::addColumn<bool>("backendAnswers");
    QTest::newRow("its backend is gone") << false;
    QTest::newRow("its backend still answers") << true;
}

void TestTrialRunScript::aRunningFirstProgramGetsNoNewBackend()
{
    QFETCH(bool, backendAnswers);
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    QVERIFY(!sleep.isEmpty());
    // The process name is what the script looks at: a copy of sleep named like the program.
    const QString standIn = m_root->filePath(QStringLiteral("bin/orsel_bim"));
    QVERIFY(QDir().mkpath(m_root->filePath(QStringLiteral("bin"))));
    QVERIFY(QFile::copy(sleep, standIn));
    m_firstProgram.start(standIn, {QStringLiteral("600")});
    QVERIFY(m_firstProgram.waitForStarted());
    const QString dataFolder = m_root->filePath(QStringLiteral("build/trial/users/first/data/com.orselbim/orsel_bim"));
    QVERIFY(QDir().mkpath(dataFolder));
    QFile lock(dataFolder + QStringLiteral("/orsel_bim.lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(m_firstProgram.processId()) + "\norsel_bim\nhost\n");
    lock.close();
    if (backendAnswers)
        QVERIFY(m_backend.listen(QHostAddress::LocalHost, m_port));

    const QString output = runScript();
    QVERIFY2(output.contains(QStringLiteral("already runs")), qPrintable(output));
    QCOMPARE(output.contains(QStringLiteral("is gone")), !backendAnswers);
    // Only the hand-over to the running program: it brings its window forward and ends.
    QCOMPARE(started(), QStringLiteral("program"));

    // Once that program has ended, the next run starts a backend again.
    m_firstProgram.kill();
    m_firstProgram.waitForFinished();
    m_backend.close();
    QFile::remove(m_root->filePath(QStringLiteral("started.log")));
    runScript();
    QVERIFY(started().startsWith(QStringLiteral("backend")));
}

QTEST_GUILESS_MAIN(TestTrialRunScript)
#include "tst_trial_run_script.moc"
