/*
 * A download logs its URL, waits if the client is held, and only then looks up its answer, so an
 * answer set during the hold still counts. Failures come back as an error text in the result.
 */
#include "core/platform/fake_download_client.h"

#include <QCoroSignal>
#include <QIODevice>
#include <QPointer>

namespace orsel::test {

void FakeDownloadClient::release()
{
    // Cleared before the signal, so a download begun by a resumed waiter does not wait again.
    m_held = false;
    Q_EMIT released();
}

QCoro::Task<DownloadResult> FakeDownloadClient::download(QUrl url, QIODevice* sink)
{
    m_requests.append(url);
    QPointer<FakeDownloadClient> self(this);
    if (m_held) {
        ++m_waiting;
        co_await qCoro(this, &FakeDownloadClient::released);
        // The client can be destroyed during the wait, so this is checked before any member is
        // touched.
        if (!self)
            co_return DownloadResult{.error = QStringLiteral("closed")};
        --m_waiting;
    }
    const auto answer = m_answers.constFind(url);
    if (answer == m_answers.cend())
        co_return DownloadResult{.error = QStringLiteral("unreachable")};
    DownloadResult result{.status = answer->status};
    if (result.status < 200 || result.status > 299) {
        result.error = QStringLiteral("status %1").arg(result.status);
        co_return result;
    }
    // A short write is a failure too: 4 of 10 bytes leave completed false.
    result.completed = sink->isOpen() && sink->write(answer->body) == answer->body.size();
    if (!result.completed)
        result.error = QStringLiteral("could not write the answer");
    co_return result;
}

}  // namespace orsel::test
