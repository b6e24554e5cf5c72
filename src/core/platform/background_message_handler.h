#pragma once

#include <QCoroTask>
#include <QVariantMap>

namespace orsel {

// The handler for push messages that arrive while the application is in the background. The
// desktop receives no such messages: nothing registers it, and it completes at once.
QCoro::Task<> firebaseMessagingBackgroundHandler(QVariantMap message);

}  // namespace orsel
