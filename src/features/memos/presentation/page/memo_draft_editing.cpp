/*
 * Each change reads the draft from the shared state, builds a new one and puts it back there. The
 * two operations that wait copy what they need into locals first, because this helper goes with
 * its screen, and test the guard before they touch a member again. A photo taken out of the draft
 * has its file deleted through discard, unless a running save holds it.
 */
#include "features/memos/presentation/page/memo_draft_editing.h"

#include "core/async/start_without_waiting.h"

#include <QObject>
#include <QPointer>

#include <algorithm>

namespace orsel {

bool containsStagedPhoto(const QList<MemoAttachmentDraft>& list, const MemoAttachmentDraft& photo)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const MemoAttachmentDraft& each) { return each.localPath == photo.localPath; });
}

MemoDraftEditing::MemoDraftEditing(MemoDraftState& draft, Setup setup) : m_draft(draft), m_setup(std::move(setup)) {}

QCoro::Task<> MemoDraftEditing::chooseDate()
{
    if (!m_setup.chooseDate)
        co_return;
    if (m_setup.dismissFocus)
        m_setup.dismissFocus();
    QPointer<QObject> guard(m_setup.screen);
    // The local copy keeps the callable alive for the whole wait, even if m_setup is destroyed
    // meanwhile.
    const DateChooser chooser = m_setup.chooseDate;
    const MemoEditorDraftPtr draft = m_draft.draft();
    const std::optional<DateChoice> choice = co_await chooser(draft->dueOn(), draft->remindAt());
    if (!guard || !choice)
        co_return;
    // The draft is read again here, so text typed or photos added while the sheet was open are
    // kept.
    m_draft.setDraft(withDateChoice(m_draft.draft(), *choice));
}

void MemoDraftEditing::clearSchedule()
{
    m_draft.setDraft(m_draft.draft()->clearSchedule());
}

QCoro::Task<> MemoDraftEditing::pickImages()
{
    const int remaining = m_draft.draft()->remainingAttachmentCount();
    if (remaining <= 0 || !m_setup.picker)
        co_return;
    QPointer<QObject> guard(m_setup.screen);
    MemoAttachmentPicker* picker = m_setup.picker;
    // Read before the wait: once the screen is gone this helper is gone with it.
    const bool answersFailures = static_cast<bool>(m_setup.onPickFailed);
    MemoAttachmentPickResult result;
    try {
        result = co_await picker->pickImages(remaining);
    } catch (const MemoAttachmentPickException& error) {
        // The guard comes first because m_setup is gone once the screen is. Without a handler a
        // refusal ends quietly, unlike the failures below.
        if (guard && m_setup.onPickRefused)
            m_setup.onPickRefused(error);
        co_return;
    } catch (const std::exception& error) {
        if (!answersFailures)
            throw;
        if (guard)
            m_setup.onPickFailed(error);
        co_return;
    }
    if (!guard) {
        // Uses only locals: no draft will ever hold these photos, so their files are deleted here.
        co_await picker->discardDrafts(result.drafts);
        co_return;
    }
    if (!result.drafts.isEmpty())
        m_draft.setDraft(m_draft.draft()->addAttachmentDrafts(result.drafts));
    if (result.limitReached && m_setup.onPickLimitReached)
        m_setup.onPickLimitReached();
}

void MemoDraftEditing::removeAddedAt(int index)
{
    const MemoEditorDraftPtr draft = m_draft.draft();
    if (index < 0 || index >= draft->addedAttachments().size())
        return;
    // Copied out before the draft is replaced, because the photo is still needed to decide about
    // its file.
    const MemoAttachmentDraft removed = draft->addedAttachments().at(index);
    m_draft.setDraft(draft->removeAddedAttachmentAt(index));
    // A photo that a running save hands to the store is the store's now.
    if (!m_setup.photosBeingSaved || !containsStagedPhoto(m_setup.photosBeingSaved(), removed))
        discard({removed});
}

void MemoDraftEditing::discard(QList<MemoAttachmentDraft> drafts) const
{
    if (m_setup.picker && !drafts.isEmpty())
        startWithoutWaiting(m_setup.picker->discardDrafts(std::move(drafts)),
                            QStringLiteral("Memo photo drafts could not be deleted: "));
}

}  // namespace orsel
