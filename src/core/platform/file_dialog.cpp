#include "core/platform/file_dialog.h"

#include <QApplication>
#include <QCoroSignal>
#include <QFileDialog>
#include <QPointer>

namespace orsel {

QCoro::Task<QStringList> QtFileDialog::openFiles(OpenFilesRequest request)
{
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setFileMode(request.multipleFiles ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Qt reads the patterns from the last parentheses and shows only the text before them, so the
    // label keeps its own form.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilter(request.filterLabel + QStringLiteral(" (") + request.patterns.join(u' ') + u')');
    dialog->open();

    const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (dialog == nullptr)
        co_return QStringList();
    const QStringList files = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    co_return files;
}

}  // namespace orsel
