#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>

namespace orsel {

struct OpenFilesRequest {
    // The filter's text as the dialog shows it.
    QString filterLabel;
    // The name patterns of the filter, for instance "*.png".
    QStringList patterns;
    bool multipleFiles = false;
};

// The system's open-file dialog.
class FileDialog {
public:
    virtual ~FileDialog() = default;

    // The chosen files' paths in the dialog's order; empty when the dialog was cancelled.
    virtual QCoro::Task<QStringList> openFiles(OpenFilesRequest request) = 0;
};

// FileDialog over QFileDialog (the native dialog where the platform has one). The dialog is opened
// without blocking, so the event loop and every running operation go on while the user chooses.
// Like the system's own dialog it opens in the user's pictures folder, and from then on in the
// folder of the last file chosen, for as long as the adapter lives.
class QtFileDialog final : public FileDialog {
public:
    QCoro::Task<QStringList> openFiles(OpenFilesRequest request) override;

    // Where the next dialog opens: the last chosen file's folder while it exists, else the
    // pictures folder while it exists, else the home folder.
    [[nodiscard]] QString startFolder() const;

private:
    // Shared with the open dialog, whose answer may come after the adapter is gone.
    std::shared_ptr<QString> m_lastFolder = std::make_shared<QString>();
};

}  // namespace orsel
