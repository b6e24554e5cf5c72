#pragma once

#include "account_procedures.h"

#include <QObject>
#include <QString>
#include <QTextStream>

namespace orsel::test {

class TestBackend;

// The trial's terminal while the backend runs: every code the backend would mail and every new
// invite code of a shared space, one line each, at the moment the backend makes it.
class TrialConsole final : public QObject {
    Q_OBJECT

public:
    TrialConsole(TestBackend& backend, AccountContract& accounts, QTextStream& out, QObject* parent = nullptr);
    ~TrialConsole() override;

    [[nodiscard]] static QString inviteCodeLine(const IssuedInviteCode& issued);

private:
    void print(const QString& line);

    AccountContract& m_accounts;
    QTextStream& m_out;
};

}  // namespace orsel::test
