#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace orsel {

// Base of the system's own exceptions: each carries one message text.
class AppFailure : public std::exception {
public:
    explicit AppFailure(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    [[nodiscard]] const QString& message() const { return m_message; }
    [[nodiscard]] const char* what() const noexcept override { return m_utf8.constData(); }
    // The text form shown in error bars and debug lines; subclasses may prefix their kind.
    [[nodiscard]] virtual QString toText() const { return m_message; }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The text of any caught error: the failure's own text form, else what() as UTF-8.
[[nodiscard]] QString describeError(const std::exception& error);

}  // namespace orsel
