#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace orsel {

// The signed-in account as the backend knows it. metadata is always a JSON object (empty when the
// backend has none); keys the system reads: "full_name", "nickname", "display_name",
// "terms_version", "terms_accepted_at".
class SignedInUser final {
public:
    SignedInUser(QString id, std::optional<QString> email, Json metadata);

    [[nodiscard]] const QString& id() const { return m_id; }
    [[nodiscard]] const std::optional<QString>& email() const { return m_email; }
    [[nodiscard]] const Json& metadata() const { return m_metadata; }

private:
    QString m_id;
    std::optional<QString> m_email;
    Json m_metadata;
};

// The signed-in session; no session means signed out.
class AppAuthSession final {
public:
    explicit AppAuthSession(SignedInUser user) : m_user(std::move(user)) {}

    [[nodiscard]] const SignedInUser& user() const { return m_user; }

private:
    SignedInUser m_user;
};

}  // namespace orsel
