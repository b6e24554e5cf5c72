/*
 * A test can hold the client, watch requests pile up in the log and the waiting count, and let
 * them all go on through one signal.
 */
#pragma once

#include "core/platform/download_client.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>

namespace orsel::test {

// Answers GET requests from a table, without any network. While held, requests wait until release().
class FakeDownloadClient final : public QObject, public DownloadClient {
    Q_OBJECT

public:
    struct Answer {
        int status = 200;
        QByteArray body;
    };

    // A second answer for the same URL replaces the first; a URL without one fails as unreachable.
    void setAnswer(const QUrl& url, Answer answer) { m_answers.insert(url, std::move(answer)); }
    void hold() { m_held = true; }
    void release();

    [[nodiscard]] const QList<QUrl>& requests() const { return m_requests; }
    [[nodiscard]] int waitingCount() const { return m_waiting; }

    QCoro::Task<DownloadResult> download(QUrl url, QIODevice* sink) override;

Q_SIGNALS:
    void released();

private:
    QHash<QUrl, Answer> m_answers;
    QList<QUrl> m_requests;
    bool m_held = false;
    // Goes up when a download suspends and down when it resumes.
    int m_waiting = 0;
};

}  // namespace orsel::test
