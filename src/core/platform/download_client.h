#pragma once

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <chrono>

class QIODevice;

namespace orsel {

// What became of one GET request. error never holds the address: signed addresses carry tokens.
struct DownloadResult {
    // The answer's HTTP status; 0 when no answer arrived.
    int status = 0;
    // The whole body was written to the sink.
    bool completed = false;
    QString error;

    [[nodiscard]] bool isSuccess() const { return completed && status >= 200 && status <= 299; }
};

// Plain GET requests whose body goes straight into a device (photo downloads).
class DownloadClient {
public:
    virtual ~DownloadClient() = default;

    // Requests url and, only while the answer's status is 200 to 299, writes the body to sink as it
    // arrives; any other status ends the request at once. Never throws for network problems.
    virtual QCoro::Task<DownloadResult> download(QUrl url, QIODevice* sink) = 0;
};

struct DownloadTimeouts {
    // Longest wait for the next bytes of an answer.
    std::chrono::milliseconds silence{30'000};
    // Longest time for the whole request, so a trickling answer cannot hold a download slot.
    std::chrono::milliseconds total{300'000};
};

// DownloadClient over Qt Network. Accepts http and https addresses only, so an address from
// elsewhere can never make it read a local file.
class NetworkDownloadClient final : public DownloadClient {
public:
    explicit NetworkDownloadClient(DownloadTimeouts timeouts = {});

    QCoro::Task<DownloadResult> download(QUrl url, QIODevice* sink) override;

private:
    DownloadTimeouts m_timeouts;
    QNetworkAccessManager m_network;
};

}  // namespace orsel
