/*
 * Converts the auth service's user object to AuthUser and back, keeping the same keys, so that a
 * saved snapshot is read by the same function as an answer.
 */
#include "core/backend/auth_types.h"

#include "core/backend/backend_errors.h"

namespace orsel {

AuthUser authUserFromJson(const Json& user)
{
    const std::optional<QString> id = jsonString(user, "id");
    if (!id || id->isEmpty())
        throw BackendProtocolError(QStringLiteral("The auth answer holds no user id"));
    AuthUser result;
    result.id = *id;
    result.email = jsonString(user, "email");
    // Missing metadata, or metadata of another type, leaves the default empty object.
    const auto metadata = user.find("user_metadata");
    if (metadata != user.end() && metadata->is_object())
        result.metadata = *metadata;
    return result;
}

Json authUserToJson(const AuthUser& user)
{
    Json json = Json::object();
    json["id"] = user.id.toStdString();
    json["email"] = jsonNullable(user.email);
    json["user_metadata"] = user.metadata;
    return json;
}

}  // namespace orsel
