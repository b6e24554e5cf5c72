#pragma once

#include "core/backend/backend_http.h"

#include <QByteArray>
#include <QFuture>
#include <QNetworkRequest>

#include <chrono>
#include <memory>
#include <optional>

class QThread;

namespace orsel {

// One request as the network thread sends it, with the limit that ends it: `timeout` for the
// whole exchange, or the transfer limits of a file.
struct NetworkCall {
    QNetworkRequest request;
    QByteArray method;
    QByteArray body;
    std::chrono::milliseconds timeout{0};
    std::optional<TransferLimits> transfer;
};

// How an exchange ended: with an HTTP status, or without one (then `networkError` is Qt's error
// number), after a limit ran out, or cancelled because the thread ends.
struct NetworkOutcome {
    std::optional<int> status;
    QByteArray body;
    int networkError = 0;
    bool timedOut = false;
    bool cancelled = false;
};

// The service's connections on a thread of their own. Qt hands a request's body to the
// connection from the thread that owns the access manager, one turn of that thread's event loop
// after the connection asks for it: on the UI thread a request would wait behind every repaint
// and page of rows queued there.
class BackendNetworkThread final {
public:
    BackendNetworkThread();
    // Cancels what is still open and waits for the thread to end.
    ~BackendNetworkThread();
    BackendNetworkThread(const BackendNetworkThread&) = delete;
    BackendNetworkThread& operator=(const BackendNetworkThread&) = delete;

    // Sends the call on the network thread; the future holds the outcome, which always comes.
    [[nodiscard]] QFuture<NetworkOutcome> start(NetworkCall call);
    // The thread the connections live on.
    [[nodiscard]] QThread* thread() const { return m_thread.get(); }

private:
    class Connections;

    std::unique_ptr<QThread> m_thread;
    Connections* m_connections = nullptr;
};

}  // namespace orsel
