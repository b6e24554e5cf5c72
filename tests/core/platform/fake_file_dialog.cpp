/*
 * Logs each request, then hands out queued picks in order, or an empty list once none are left.
 */
#include "core/platform/fake_file_dialog.h"

namespace orsel::test {

QCoro::Task<QStringList> FakeFileDialog::openFiles(OpenFilesRequest request)
{
    m_requests.append(std::move(request));
    co_return m_picks.isEmpty() ? QStringList() : m_picks.takeFirst();
}

}  // namespace orsel::test
