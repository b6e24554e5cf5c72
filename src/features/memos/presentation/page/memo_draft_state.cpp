/*
 * Swaps whole drafts instead of changing one in place: setDraft ignores the draft already held and
 * stores a new one before signalling, so listeners read the new one.
 */
#include "features/memos/presentation/page/memo_draft_state.h"

namespace orsel {

MemoDraftState::MemoDraftState(MemoEditorDraftPtr draft, QObject* parent) : QObject(parent), m_draft(std::move(draft))
{
}

void MemoDraftState::setDraft(MemoEditorDraftPtr draft)
{
    if (draft == m_draft)
        return;
    m_draft = std::move(draft);
    Q_EMIT draftChanged();
}

void MemoDraftState::takeContent(const QString& text)
{
    if (text != m_draft->content())
        m_draft = m_draft->withContent(text);
}

}  // namespace orsel
