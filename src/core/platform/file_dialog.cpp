#include "core/platform/file_dialog.h"

#include <QApplication>
#include <QCoroFuture>
#include <QFileDialog>
#include <QPointer>
#include <QPromise>

#include <memory>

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

    // The dialog may also go with its parent window before it is answered; that counts as cancelled.
    auto answer = std::make_shared<QPromise<QStringList>>();
    answer->start();
    QObject::connect(dialog, &QFileDialog::finished, dialog, [answer, dialog](int result) {
        if (answer->future().isFinished())
            return;
        answer->addResult(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
        answer->finish();
    });
    QObject::connect(dialog, &QObject::destroyed, [answer] {
        if (answer->future().isFinished())
            return;
        answer->addResult(QStringList());
        answer->finish();
    });
    QFuture<QStringList> chosen = answer->future();
    dialog->open();
    const QStringList files = co_await chosen;
    if (dialog != nullptr)
        dialog->deleteLater();
    co_return files;
}

}  // namespace orsel
