#pragma once

#include "core/platform/file_dialog.h"

#include <QList>

namespace orsel::test {

// Answers each open-file request with the next queued pick; an empty pick is a cancelled dialog.
class FakeFileDialog final : public FileDialog {
public:
    void queuePick(QStringList paths) { m_picks.append(std::move(paths)); }

    [[nodiscard]] const QList<OpenFilesRequest>& requests() const { return m_requests; }

    QCoro::Task<QStringList> openFiles(OpenFilesRequest request) override;

private:
    QList<QStringList> m_picks;
    QList<OpenFilesRequest> m_requests;
};

}  // namespace orsel::test
