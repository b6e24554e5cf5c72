#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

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
class QtFileDialog final : public FileDialog {
public:
    QCoro::Task<QStringList> openFiles(OpenFilesRequest request) override;
};

}  // namespace orsel
