/*
 * Completes at once and ignores the message it is given.
 */
#include "core/platform/background_message_handler.h"

namespace orsel {

QCoro::Task<> firebaseMessagingBackgroundHandler(QVariantMap)
{
    co_return;
}

}  // namespace orsel
