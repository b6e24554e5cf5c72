#include "core/platform/network_download_client.h"

#include "core/async/next_signal.h"

#include <QIODevice>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace orsel {
namespace {

bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

int statusOf(const QNetworkReply& reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isSuccessStatus(int status)
{
    return status >= 200 && status <= 299;
}

bool isRedirectStatus(int status)
{
    return status >= 300 && status <= 399;
}

// Closes the reply on every way out of a request, also when the caller stops listening early.
class ReplyCloser {
public:
    explicit ReplyCloser(QNetworkReply* reply) : m_reply(reply) {}
    ~ReplyCloser()
    {
        if (m_reply == nullptr)
            return;
        if (!m_reply->isFinished())
            m_reply->abort();
        m_reply->deleteLater();
    }
    ReplyCloser(const ReplyCloser&) = delete;
    ReplyCloser& operator=(const ReplyCloser&) = delete;

private:
    QPointer<QNetworkReply> m_reply;
};

}  // namespace

NetworkDownloadClient::NetworkDownloadClient(DownloadTimeouts timeouts) : m_timeouts(timeouts) {}

QCoro::Task<DownloadResult> NetworkDownloadClient::download(QUrl url, QIODevice* sink)
{
    DownloadResult result;
    if (!isWebAddress(url)) {
        result.error = QStringLiteral("not an http or https address");
        co_return result;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(m_timeouts.silence.count()));
    QPointer<QNetworkReply> reply = m_network.get(request);
    const ReplyCloser closer(reply);

    // Receiver of this call's connections, so that none outlives the call.
    QObject context;
    bool refused = false;
    bool writeFailed = false;
    bool timedOut = false;
    // Aborted afterwards, not from inside the reply's own signals.
    const auto stop = [&reply](bool& reason) {
        reason = true;
        QMetaObject::invokeMethod(
            reply,
            [closing = reply] {
                if (closing != nullptr && !closing->isFinished())
                    closing->abort();
            },
            Qt::QueuedConnection);
    };
    // An answer outside 200 to 299 is drained without being written: aborting a reply whose error
    // Qt is about to report makes it report twice. The timeouts bound how long that can take.
    const auto takeBody = [&] {
        const QByteArray chunk = reply->readAll();
        if (refused || writeFailed || timedOut)
            return;
        const int status = statusOf(*reply);
        if (isRedirectStatus(status))
            return;
        if (!isSuccessStatus(status)) {
            refused = true;
            return;
        }
        // The owner closes the sink to stop the download.
        if (!sink->isOpen() || (!chunk.isEmpty() && sink->write(chunk) != chunk.size()))
            stop(writeFailed);
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &context, [&] {
        const int status = statusOf(*reply);
        if (status != 0 && !isSuccessStatus(status) && !isRedirectStatus(status))
            refused = true;
    });
    QObject::connect(reply, &QIODevice::readyRead, &context, takeBody);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &context, [&] { stop(timedOut); });
    deadline.start(m_timeouts.total);

    if (!reply->isFinished())
        co_await nextSignal(reply.data(), &QNetworkReply::finished);
    deadline.stop();
    if (reply == nullptr) {
        result.error = QStringLiteral("the download client was closed");
        co_return result;
    }
    if (reply->error() == QNetworkReply::NoError)
        takeBody();

    result.status = statusOf(*reply);
    result.completed = !refused && !writeFailed && !timedOut && reply->error() == QNetworkReply::NoError;
    if (timedOut)
        result.error = QStringLiteral("timed out");
    else if (writeFailed)
        result.error = QStringLiteral("could not write the answer");
    else if (refused || (result.completed && !isSuccessStatus(result.status)))
        result.error = QStringLiteral("status %1").arg(result.status);
    else if (!result.completed)
        result.error = QStringLiteral("network error %1").arg(static_cast<int>(reply->error()));
    co_return result;
}

}  // namespace orsel
