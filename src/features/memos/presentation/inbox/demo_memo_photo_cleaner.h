#pragma once

#include "features/memos/domain/memo_attachment_draft.h"

#include <QHash>
#include <QObject>
#include <QPointer>

namespace orsel {

class MemoAttachmentPicker;
class MemoStore;

// The demonstration inbox's photos stay in their staged files, which nothing but the in-memory
// store refers to. This deletes each file once no memo shows it any more (its memo deleted, the
// photo dropped by an edit) and, with discardAll, every one left when the page goes with its store.
// Only for a store that keeps photos in staged files; a real store owns its files itself.
class DemoMemoPhotoCleaner final : public QObject {
    Q_OBJECT

public:
    DemoMemoPhotoCleaner(MemoStore* store, MemoAttachmentPicker* picker, QObject* parent = nullptr);

    void discardAll();

private:
    void onStoreChanged();
    void discard(QList<MemoAttachmentDraft> drafts);
    [[nodiscard]] QHash<QString, MemoAttachmentDraft> shownPhotos() const;

    QPointer<MemoStore> m_store;
    MemoAttachmentPicker* m_picker = nullptr;
    // By local path.
    QHash<QString, MemoAttachmentDraft> m_photos;
};

}  // namespace orsel
