#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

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

}  // namespace orsel
