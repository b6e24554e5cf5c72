#pragma once

#include "features/memos/application/memo_editor_draft.h"

#include <QObject>
#include <QString>

namespace orsel {

// The draft one memo editor works on (the composer's, the edit form's, the share page's): its
// screen draws it and the draft editing reads and replaces it here. It notifies only when it got
// a different draft.
class MemoDraftState final : public QObject {
    Q_OBJECT

public:
    explicit MemoDraftState(MemoEditorDraftPtr draft, QObject* parent = nullptr);

    [[nodiscard]] const MemoEditorDraftPtr& draft() const { return m_draft; }
    void setDraft(MemoEditorDraftPtr draft);
    // The text typed reaches the draft without draftChanged, for an editor whose text field
    // shows the text itself and draws nothing else from it.
    void takeContent(const QString& text);

Q_SIGNALS:
    void draftChanged();

private:
    MemoEditorDraftPtr m_draft;
};

}  // namespace orsel
