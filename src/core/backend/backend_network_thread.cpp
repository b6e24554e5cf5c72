#include "core/backend/backend_network_thread.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QThread>
#include <QTimer>

#include <functional>
#include <map>
#include <utility>

namespace orsel {
namespace {

// A limit of one exchange: a timer owned by the reply, so that it goes with the reply. A timer
// left running until its limit (a single-shot one) would outlive the exchange by most of its 30
// seconds or more, and every timer of the thread costs each start and stop of the others, so a
// backlog sent in one go would cost more per request the longer it is.
QTimer* startLimit(QNetworkReply* reply, std::chrono::milliseconds limit, const std::function<void()>& stop)
{
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, stop);
    timer->start(limit);
    return timer;
}

}  // namespace

// Lives on the network thread, with the access manager and every reply.
class BackendNetworkThread::Connections final : public QObject {
public:
    // The access manager is a child, so it moves to the network thread with this object.
    Connections() : m_network(new QNetworkAccessManager(this)) {}

    void send(const NetworkCall& call, const std::shared_ptr<QPromise<NetworkOutcome>>& promise)
    {
        if (m_closing) {
            finish(promise, NetworkOutcome{.cancelled = true});
            return;
        }
        QNetworkReply* reply = m_network->sendCustomRequest(call.request, call.method, call.body);
        m_open.emplace(reply, promise);
        auto timedOut = std::make_shared<bool>(false);
        const auto stop = [reply, timedOut] {
            *timedOut = true;
            reply->abort();
        };
        if (call.transfer) {
            // Every byte that moves either way restarts the silence.
            QTimer* silence = startLimit(reply, call.transfer->silence, stop);
            const auto moved = [silence] { silence->start(); };
            QObject::connect(reply, &QNetworkReply::uploadProgress, silence, moved);
            QObject::connect(reply, &QNetworkReply::downloadProgress, silence, moved);
            startLimit(reply, call.transfer->total, stop);
        } else {
            startLimit(reply, call.timeout, stop);
        }
        const auto ended = [this, reply, timedOut] {
            const auto open = m_open.find(reply);
            if (open == m_open.end())
                return;
            const std::shared_ptr<QPromise<NetworkOutcome>> promise = open->second;
            m_open.erase(open);
            NetworkOutcome outcome;
            outcome.cancelled = m_closing && !*timedOut;
            outcome.timedOut = *timedOut;
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (status.isValid())
                outcome.status = status.toInt();
            outcome.networkError = reply->error();
            outcome.body = reply->readAll();
            reply->deleteLater();
            finish(promise, std::move(outcome));
        };
        QObject::connect(reply, &QNetworkReply::finished, this, ended);
    }

    // Every open exchange ends as cancelled.
    void close()
    {
        m_closing = true;
        for (QNetworkReply* reply : m_network->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly))
            reply->abort();
        // Whatever the aborts did not finish ends here.
        for (const auto& [reply, promise] : std::exchange(m_open, {}))
            finish(promise, NetworkOutcome{.cancelled = true});
    }

private:
    static void finish(const std::shared_ptr<QPromise<NetworkOutcome>>& promise, NetworkOutcome outcome)
    {
        promise->addResult(std::move(outcome));
        promise->finish();
    }

    QNetworkAccessManager* m_network;
    std::map<QNetworkReply*, std::shared_ptr<QPromise<NetworkOutcome>>> m_open;
    bool m_closing = false;
};

BackendNetworkThread::BackendNetworkThread() : m_thread(std::make_unique<QThread>())
{
    m_thread->setObjectName(QStringLiteral("backend network"));
    m_connections = new Connections;
    m_connections->moveToThread(m_thread.get());
    m_thread->start();
}

BackendNetworkThread::~BackendNetworkThread()
{
    Connections* connections = m_connections;
    QMetaObject::invokeMethod(
        connections,
        [connections] {
            connections->close();
            delete connections;
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

QFuture<NetworkOutcome> BackendNetworkThread::start(NetworkCall call)
{
    auto promise = std::make_shared<QPromise<NetworkOutcome>>();
    promise->start();
    QFuture<NetworkOutcome> outcome = promise->future();
    Connections* connections = m_connections;
    QMetaObject::invokeMethod(
        connections, [connections, call = std::move(call), promise] { connections->send(call, promise); },
        Qt::QueuedConnection);
    return outcome;
}

}  // namespace orsel
