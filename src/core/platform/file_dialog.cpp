#include "core/platform/file_dialog.h"

#include <QApplication>
#include <QCoroFuture>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QStandardPaths>

#include <memory>

namespace orsel {

QCoro::Task<QStringList> QtFileDialog::openFiles(OpenFilesRequest request)
{
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setFileMode(request.multipleFiles ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setDirectory(startFolder());
    // Qt reads the patterns from the last parentheses and shows only the text before them, so the
    // label keeps its own form.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilter(request.filterLabel + QStringLiteral(" (") + request.patterns.join(u' ') + u')');

    // The dialog may also go with its parent window before it is answered; that counts as cancelled.
    auto answer = std::make_shared<QPromise<QStringList>>();
    answer->start();
    QObject::connect(dialog, &QFileDialog::finished, dialog, [answer, dialog, lastFolder = m_lastFolder](int result) {
        if (answer->future().isFinished())
            return;
        const QStringList chosen = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
        if (!chosen.isEmpty())
            *lastFolder = QFileInfo(chosen.first()).absolutePath();
        answer->addResult(chosen);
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

QString QtFileDialog::startFolder() const
{
    if (!m_lastFolder->isEmpty() && QFileInfo(*m_lastFolder).isDir())
        return *m_lastFolder;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

}  // namespace orsel
