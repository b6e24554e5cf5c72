/*
 * Compares the photo paths the store's memos show now with those from the previous change and
 * hands the vanished ones to the picker for deletion. m_photos is the remembered side: filled at
 * construction, replaced on every store change and emptied by discardAll.
 */
#include "features/memos/presentation/inbox/demo_memo_photo_cleaner.h"

#include "core/async/start_without_waiting.h"
#include "features/memos/application/memo_attachment_picker.h"
#include "features/memos/application/memo_store.h"

namespace orsel {

DemoMemoPhotoCleaner::DemoMemoPhotoCleaner(MemoStore* store, MemoAttachmentPicker* picker, QObject* parent)
    : QObject(parent), m_store(store), m_picker(picker)
{
    m_photos = shownPhotos();
    connect(store, &ChangeNotifier::changed, this, &DemoMemoPhotoCleaner::onStoreChanged);
}

QHash<QString, MemoAttachmentDraft> DemoMemoPhotoCleaner::shownPhotos() const
{
    QHash<QString, MemoAttachmentDraft> photos;
    if (!m_store)
        return photos;
    for (const MemoPtr& memo : m_store->memos()) {
        for (const MemoAttachment& photo : memo->attachments()) {
            // Photos without a local path have no staged file to delete.
            if (photo.localPath && !photo.localPath->isEmpty())
                photos.insert(*photo.localPath,
                              MemoAttachmentDraft{*photo.localPath, photo.fileName, photo.contentType});
        }
    }
    return photos;
}

void DemoMemoPhotoCleaner::onStoreChanged()
{
    QHash<QString, MemoAttachmentDraft> shown = shownPhotos();
    QList<MemoAttachmentDraft> gone;
    // With a and b remembered and b and c shown now, a is discarded; a path another memo still
    // shows stays.
    for (auto it = m_photos.cbegin(); it != m_photos.cend(); ++it) {
        if (!shown.contains(it.key()))
            gone.append(it.value());
    }
    m_photos = std::move(shown);
    discard(std::move(gone));
}

void DemoMemoPhotoCleaner::discardAll()
{
    // Emptying m_photos in the same step means a second call finds nothing to discard.
    discard(std::exchange(m_photos, {}).values());
}

void DemoMemoPhotoCleaner::discard(QList<MemoAttachmentDraft> drafts)
{
    if (m_picker && !drafts.isEmpty())
        startWithoutWaiting(m_picker->discardDrafts(std::move(drafts)),
                            QStringLiteral("Photos of demonstration memos could not be deleted: "));
}

}  // namespace orsel
