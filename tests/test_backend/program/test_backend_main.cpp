// Runs the test backend by hand, for trying the program on one machine: serves every contract on
// a fixed loopback port, makes two ready accounts that share a space, and prints its address and
// key, the accounts, every code it mails and every invite code it makes, at the moment it makes
// it. Its control routes stay closed to every other process: their secret is made anew at each
// start and never printed.
#include "account_procedures.h"
#include "memo_procedures.h"
#include "test_backend.h"
#include "trial_console.h"

#include "core/util/uuid.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

constexpr quint16 kDefaultPort = 54329;

// A fresh password each start: a fixed one would let anything on this machine sign in.
QString newPassword()
{
    return QStringLiteral("orsel-") + orsel::newUuidV4().remove(QLatin1Char('-')).left(12);
}

struct ReadyAccount {
    QString email;
    QString name;
    QString password;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The loopback test backend of orsel_bim"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port on 127.0.0.1 (default %1).").arg(kDefaultPort),
                                        QStringLiteral("port"), QString::number(kDefaultPort));
    parser.addOption(portOption);
    parser.process(application);
    bool validPort = false;
    const uint port = parser.value(portOption).toUInt(&validPort);
    QTextStream err(stderr);
    if (!validPort || port == 0 || port > 65535) {
        err << "The port must be a number from 1 to 65535\n";
        return 2;
    }

    orsel::test::TestBackend backend;
    orsel::test::AccountContract accounts(backend);
    orsel::test::MemoContract memos(backend);
    if (!backend.start(static_cast<quint16>(port))) {
        err << "The test backend could not listen on 127.0.0.1:" << port << " (is it running already?)\n";
        return 1;
    }

    const ReadyAccount owner{QStringLiteral("hana@orsel.test"), QStringLiteral("김하나"), newPassword()};
    const ReadyAccount member{QStringLiteral("dure@orsel.test"), QStringLiteral("이두레"), newPassword()};
    const QString ownerId = backend.createUser(owner.email, owner.password, {{"full_name", owner.name.toStdString()}});
    const QString memberId =
        backend.createUser(member.email, member.password, {{"full_name", member.name.toStdString()}});
    const QString space = accounts.addSpace(QStringLiteral("우리 공간"), ownerId);
    accounts.addMember(space, memberId);

    QTextStream out(stdout);
    out << "url " << backend.url().toString() << "\nkey " << backend.publishableKey() << "\n"
        << "account " << owner.email << " password " << owner.password << " (owns the space \"우리 공간\")\n"
        << "account " << member.email << " password " << member.password << " (member of \"우리 공간\")\n"
        << orsel::test::TrialConsole::inviteCodeLine({QStringLiteral("우리 공간"), accounts.inviteCode(space)}) << "\n"
        << "Codes that would be mailed and new invite codes are printed below as they are made; stop with "
           "Ctrl+C.\n"
        << Qt::flush;
    orsel::test::TrialConsole console(backend, accounts, out);
    return application.exec();
}
