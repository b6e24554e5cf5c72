/*
 * Runs the open-file dialog, checks the chosen photos and copies the accepted ones into the user's
 * staging folder, answering with drafts that point at the copies. A selection succeeds or fails as
 * a whole: one refused photo or failed copy deletes what was staged before it and passes the error
 * on. Discarding removes single copies, while clearing removes the folder itself, which the next
 * pick creates again.
 */
#include "features/memos/data/file_picker_memo_attachment_picker.h"

#include "core/platform/file_dialog.h"
#include "core/util/app_failure.h"
#include "core/util/uuid.h"
#include "features/memos/application/memo_photo_folders.h"
#include "features/memos/data/memo_attachment_file_copy.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

namespace orsel {
namespace {

// Lower case with the leading dot, the form extensionOf returns; pickImages compares the two
// exactly.
const QStringList kAcceptedExtensions{QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"),
                                      QStringLiteral(".webp")};

struct SelectedImage {
    QString path;
    QString name;
    qint64 size = 0;
};

// "Trip.Day1.PNG" gives ".png". A name without a dot counts as ".jpg" and so passes the format
// check, while "photo." gives "." and is refused.
QString extensionOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? QStringLiteral(".jpg") : fileName.mid(dot).toLower();
}

QString contentTypeFor(const QString& extension)
{
    if (extension == u".png")
        return QStringLiteral("image/png");
    if (extension == u".webp")
        return QStringLiteral("image/webp");
    return QStringLiteral("image/jpeg");
}

OpenFilesRequest imageRequest(int maxCount)
{
    return {.filterLabel = QStringLiteral("Files (*.jpg,*.jpeg,*.png,*.webp)"),
            .patterns = {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"),
                         QStringLiteral("*.webp")},
            .multipleFiles = maxCount > 1};
}

// Kept a plain function because pickImages calls it from a catch handler, where co_await is not
// allowed.
void discardIn(const QString& folder, const QList<MemoAttachmentDraft>& drafts)
{
    for (const MemoAttachmentDraft& draft : drafts) {
        if (const auto staged = resolvedFileInside(folder, draft.localPath))
            QFile::remove(*staged);
    }
}

}  // namespace

FilePickerMemoAttachmentPicker::FilePickerMemoAttachmentPicker(Folders folders, FileDialog& dialog)
    : m_stagingFolder(MemoPhotoFolders::forUser(folders.supportFolder, folders.userKey).stagingFolder), m_dialog(dialog)
{
    // The key is the last part of the staging path and keeps users apart. Checked in debug builds
    // only.
    Q_ASSERT(!folders.userKey.isEmpty());
}

QCoro::Task<MemoAttachmentPickResult> FilePickerMemoAttachmentPicker::pickImages(int maxCount)
{
    if (maxCount <= 0)
        co_return MemoAttachmentPickResult::cancelled();
    // Nothing below touches members after the dialog: the picker may be gone when the user is done.
    const QString folder = m_stagingFolder;
    const OpenFilesRequest request = imageRequest(maxCount);
    const QStringList paths = co_await m_dialog.openFiles(request);
    if (paths.isEmpty())
        co_return MemoAttachmentPickResult::cancelled();

    QList<SelectedImage> images;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        images.append({.path = path, .name = info.fileName(), .size = info.size()});
    }
    // Taken before the list is cut: with maxCount 3 and five chosen files, three are staged and
    // limitReached is true.
    const bool moreThanAllowed = images.size() > maxCount;
    images = images.first(std::min<qsizetype>(images.size(), maxCount));

    QList<MemoAttachmentDraft> drafts;
    try {
        if (!QDir().mkpath(folder))
            throw AppFailure(QStringLiteral("Could not create the photo staging folder"));
        for (const SelectedImage& image : images) {
            // A photo of exactly kMaxPhotoBytes still passes.
            if (image.size > kMaxPhotoBytes)
                throw MemoAttachmentPickException(QStringLiteral("사진은 한 장당 20MB 이하만 첨부할 수 있습니다."));
            const QString extension = extensionOf(image.name);
            if (!kAcceptedExtensions.contains(extension))
                throw MemoAttachmentPickException(QStringLiteral("JPG, PNG, WEBP 형식의 사진만 첨부할 수 있습니다."));
            // The new UUID keeps two chosen files with the same name from overwriting each other;
            // the draft carries the original name separately.
            const QString staged = folder + u'/' + newUuidV4() + extension;
            QFuture<QString> copy = QtConcurrent::run(copyPhotoFile, image.path, staged);
            // Copies run one after another off this thread, so the drafts keep the order of the
            // selection. A failed copy has already removed its own target, and the handler below
            // needs to delete only the finished ones.
            const QString failure = co_await copy;
            if (!failure.isEmpty())
                throw AppFailure(QStringLiteral("Could not copy the photo ") + image.name + QStringLiteral(": ") +
                                 failure);
            drafts.append({.localPath = staged, .fileName = image.name, .contentType = contentTypeFor(extension)});
        }
    } catch (...) {
        discardIn(folder, drafts);
        throw;
    }
    co_return MemoAttachmentPickResult{.drafts = drafts, .limitReached = moreThanAllowed};
}

QCoro::Task<> FilePickerMemoAttachmentPicker::discardDrafts(QList<MemoAttachmentDraft> drafts)
{
    discardIn(m_stagingFolder, drafts);
    co_return;
}

QCoro::Task<> FilePickerMemoAttachmentPicker::clearAllDrafts()
{
    // The lambda owns its copy of the path, so the removal does not depend on the picker staying
    // alive.
    const QString folder = m_stagingFolder;
    // The future is named: GCC 12 destroys a lambda temporary of a co_await expression twice.
    QFuture<void> removal = QtConcurrent::run([folder] { QDir(folder).removeRecursively(); });
    co_await removal;
}

}  // namespace orsel
