#pragma once

#include "core/database/outbox_command.h"
#include "core/util/app_failure.h"

#include <QCoroTask>
#include <QString>

namespace orsel {

// A refused command, classified for the outbox: a permanent failure can never succeed on retry,
// a transient one may.
class MemoCommandFailure : public AppFailure {
public:
    MemoCommandFailure(QString code, QString message, bool permanent)
        : AppFailure(std::move(message)), m_code(std::move(code)), m_permanent(permanent)
    {
    }

    [[nodiscard]] const QString& code() const { return m_code; }
    [[nodiscard]] bool permanent() const { return m_permanent; }
    [[nodiscard]] QString toText() const override { return m_code + QStringLiteral(": ") + message(); }

private:
    QString m_code;
    bool m_permanent = false;
};

// Delivers one outbox command to the backend. Completes when the command took effect; fails with
// MemoCommandFailure for a classified refusal and with any other error unchanged.
class MemoCommandTransport {
public:
    virtual ~MemoCommandTransport() = default;

    virtual QCoro::Task<> send(OutboxCommand command) = 0;
};

}  // namespace orsel
