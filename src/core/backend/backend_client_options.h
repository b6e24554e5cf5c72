#pragma once

#include "core/platform/secret_store.h"
#include "core/platform/timer_factory.h"
#include "core/time/clock.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

namespace orsel {

// Everything the backend client is created with. The durations are fields so that tests can
// shorten them; the defaults suit the real service.
struct BackendClientOptions {
    QUrl projectUrl;
    QString publishableKey;
    // Holds the persisted login's refresh token; without one the login is not kept.
    std::shared_ptr<SecretStore> secretStore;
    // Folder for the non-secret snapshot of the signed-in user (id, e-mail, metadata).
    QString sessionFolder;
    // Required: the token refresh and the realtime connection's heartbeat and reconnection run on
    // these timers, and token lifetimes are reckoned on this clock.
    TimerFactory* timers = nullptr;
    Clock clock;

    std::chrono::milliseconds requestTimeout{30000};
    // Uploads and downloads of storage objects instead end after this long without a byte moving,
    // or after the total: a 20 MiB photo on a slow link takes minutes.
    std::chrono::milliseconds storageSilenceTimeout{30'000};
    std::chrono::milliseconds storageTotalTimeout{1'800'000};
    // A token is refreshed this long before it expires.
    std::chrono::milliseconds refreshMargin{60000};
    // After a refresh that could not reach the service.
    std::chrono::milliseconds refreshRetryDelay{5000};
    std::chrono::milliseconds heartbeatInterval{25000};
    std::chrono::milliseconds channelJoinTimeout{10000};
    // First delay before the realtime connection is opened again for long-lived channels.
    std::chrono::milliseconds reconnectDelay{1000};
};

}  // namespace orsel
