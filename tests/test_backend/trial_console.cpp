/*
 * Turns mail signals and invite code callbacks into lines on one text stream; the constructor
 * hooks up both sources and both end in print().
 */
#include "trial_console.h"

#include "test_backend.h"

namespace orsel::test {

TrialConsole::TrialConsole(TestBackend& backend, AccountContract& accounts, QTextStream& out, QObject* parent)
    : QObject(parent), m_accounts(accounts), m_out(out)
{
    connect(&backend, &TestBackend::mailSent, this, [this](const MailedCode& mail) {
        // Every kind other than "recovery" is printed as sign-up.
        const QString kind = mail.kind == QLatin1String("recovery") ? QStringLiteral("password recovery")
                                                                    : QStringLiteral("sign-up");
        print(QStringLiteral("mail to %1: %2 code %3").arg(mail.email, kind, mail.code));
    });
    // A code made anew (opening "멤버 초대" rotates it) ends the old one, so the trial sees each.
    m_accounts.setInviteCodeListener([this](const IssuedInviteCode& issued) { print(inviteCodeLine(issued)); });
}

TrialConsole::~TrialConsole()
{
    // The listener captures this, so it is cleared before the object goes; m_accounts must outlive
    // the console.
    m_accounts.setInviteCodeListener({});
}

QString TrialConsole::inviteCodeLine(const IssuedInviteCode& issued)
{
    return QStringLiteral("invite code of \"%1\" %2").arg(issued.spaceName, issued.code);
}

void TrialConsole::print(const QString& line)
{
    // The flush makes the line visible at once, not when the buffer fills.
    m_out << line << "\n" << Qt::flush;
}

}  // namespace orsel::test
