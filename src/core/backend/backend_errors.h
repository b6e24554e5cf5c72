#pragma once

#include "core/util/app_failure.h"

#include <optional>

namespace orsel {

// A refusal of the auth service: the service's message, with its HTTP status and error code
// when the answer carried them.
class AuthApiError : public AppFailure {
public:
    AuthApiError(QString message, int status, QString code = {})
        : AppFailure(std::move(message)), m_status(status), m_code(std::move(code))
    {
    }

    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] const QString& code() const { return m_code; }

private:
    int m_status = 0;
    QString m_code;
};

// A refusal of the database: the SQLSTATE or service code (the HTTP status as text when the
// answer carried none) and the message.
class PostgrestError : public AppFailure {
public:
    PostgrestError(QString code, QString message, int status = 0)
        : AppFailure(std::move(message)), m_code(std::move(code)), m_status(status)
    {
    }

    [[nodiscard]] const QString& code() const { return m_code; }
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] QString toText() const override { return m_code + QStringLiteral(": ") + message(); }

private:
    QString m_code;
    int m_status = 0;
};

// A refusal of file storage; the status is the service's status code text, none when unknown.
class StorageError : public AppFailure {
public:
    StorageError(std::optional<QString> status, QString message)
        : AppFailure(std::move(message)), m_status(std::move(status))
    {
    }

    [[nodiscard]] const std::optional<QString>& status() const { return m_status; }

private:
    std::optional<QString> m_status;
};

// The service could not be reached or did not answer in time. The text never holds an address.
class BackendNetworkError : public AppFailure {
public:
    BackendNetworkError(QString message, bool timedOut) : AppFailure(std::move(message)), m_timedOut(timedOut) {}

    [[nodiscard]] bool timedOut() const { return m_timedOut; }

private:
    bool m_timedOut = false;
};

// The request ended with its client (the program is closing it): whoever catches failures to go
// on must stop here, as nothing of that client may be used any more.
class BackendClosedError : public BackendNetworkError {
public:
    explicit BackendClosedError(QString message) : BackendNetworkError(std::move(message), false) {}
};

// A realtime channel was refused, timed out or lost its connection.
class RealtimeError : public AppFailure {
public:
    using AppFailure::AppFailure;
};

// An answer of the service that is not what the protocol promises.
class BackendProtocolError : public AppFailure {
public:
    using AppFailure::AppFailure;
};

}  // namespace orsel
