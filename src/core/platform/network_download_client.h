#pragma once

#include "core/platform/download_client.h"

#include <QNetworkAccessManager>

#include <chrono>

namespace orsel {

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
