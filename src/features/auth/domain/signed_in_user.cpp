/*
 * Keeps the metadata rule: a null, array or scalar argument becomes an empty object.
 */
#include "features/auth/domain/signed_in_user.h"

namespace orsel {

SignedInUser::SignedInUser(QString id, std::optional<QString> email, Json metadata)
    : m_id(std::move(id)), m_email(std::move(email)),
      m_metadata(metadata.is_object() ? std::move(metadata) : Json::object())
{
}

}  // namespace orsel
