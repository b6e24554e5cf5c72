/*
 * Sends memos, picks photos and asks for a date in coroutines, over a text and a draft that the
 * page owns. A change goes back to the page as a whole new draft through setDraft. Because the
 * user can go on editing or leave during a wait, results are applied to the draft as it stands
 * afterwards, and a QPointer guard is tested before members are touched again. m_sending admits
 * one send at a time, and m_beingSent tells removeMemoImage which files a running send has handed
 * over.
 */
#include "features/memos/presentation/composer/memo_composer_flow.h"

#include "core/async/start_without_waiting.h"
#include "core/presentation/message_bar_model.h"

#include <QPointer>

namespace orsel {

namespace {

// The file path is a photo's identity here: two drafts with the same localPath count as one photo,
// whatever else they hold.
bool sameDraft(const MemoAttachmentDraft& a, const MemoAttachmentDraft& b)
{
    return a.localPath == b.localPath;
}

bool containsDraft(const QList<MemoAttachmentDraft>& list, const MemoAttachmentDraft& draft)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const MemoAttachmentDraft& each) { return sameDraft(each, draft); });
}

MessageBarEntry entry(QString text, int durationMs)
{
    return MessageBarEntry{std::move(text), durationMs, QString(), nullptr};
}

}  // namespace

// The store and the draft, setDraft, text, setText, chooseDate and messageBars functions are used
// without a null check, so a setup must supply them. focusComposer, dismissFocus, showError and
// picker may be left empty, and messageBars may return null.
MemoComposerFlow::MemoComposerFlow(Setup setup, QObject* parent) : QObject(parent), m_setup(std::move(setup)) {}

QCoro::Task<> MemoComposerFlow::submitMemo()
{
    if (m_sending)
        co_return;
    const MemoEditorDraftPtr draft = m_setup.draft();
    if (!draft->canSubmit())
        co_return;
    // The flow may be destroyed while the store works; the coroutine then resumes with a dangling
    // this, which only the guard can reveal.
    QPointer<MemoComposerFlow> guard(this);
    m_sending = true;
    // Set before sendingChanged, so that a slot asking for attachmentsBeingSent() already sees
    // these photos.
    m_beingSent = draft->addedAttachments();
    Q_EMIT sendingChanged();
    MemoStore* store = m_setup.store;
    // Built before the wait: GCC mishandles braced temporaries inside a co_await expression.
    NewMemo memo{draft->normalizedContent(), draft->dueOn(), draft->remindAt(), draft->addedAttachments()};
    try {
        co_await store->addMemo(std::move(memo));
    } catch (const std::exception& error) {
        if (!guard)
            co_return;
        // A failed send leaves text, photos and schedule in the composer, ready to be sent again.
        m_sending = false;
        m_beingSent.clear();
        Q_EMIT sendingChanged();
        if (m_setup.showError)
            m_setup.showError(error);
        co_return;
    }
    if (!guard)
        co_return;
    m_sending = false;
    // draft is the snapshot from before the wait, which finishSend compares with the page's
    // present state. m_beingSent is cleared only afterwards, so the sent photos still count as
    // handed over while setDraft runs.
    finishSend(*draft);
    m_beingSent.clear();
    Q_EMIT sendingChanged();
    if (m_setup.focusComposer)
        m_setup.focusComposer();
}

void MemoComposerFlow::finishSend(const MemoEditorDraft& sent)
{
    // Only what was sent leaves the composer: text typed after it, photos picked and a schedule
    // chosen while the send ran stay.
    const QString text = m_setup.text();
    QString remaining = text;
    // Compared with the raw content(), not the normalized text the store got, because the field
    // holds what was typed. After sending "milk", a field reading "milk and eggs" keeps " and
    // eggs", while "oat milk" no longer starts with the sent text and stays whole. A memo of
    // photos alone has empty content, which removes nothing.
    if (text.startsWith(sent.content()))
        remaining = text.mid(sent.content().size());
    // Blanks or line breaks typed after the sent text are not worth keeping and would hide the
    // placeholder.
    if (remaining.trimmed().isEmpty())
        remaining.clear();
    if (remaining != text)
        m_setup.setText(remaining);

    // Read after setText, which itself updates the page's draft.
    const MemoEditorDraftPtr current = m_setup.draft();
    MemoEditorDraftFields fields{remaining, current->dueOn(), current->remindAt(), {}, {}};
    // Date and reminder are kept or dropped together: if a reminder was added during the send, the
    // unchanged date stays with it.
    if (current->dueOn() == sent.dueOn() && current->remindAt() == sent.remindAt()) {
        fields.dueOn.reset();
        fields.remindAt.reset();
    }
    for (const MemoAttachmentDraft& each : current->addedAttachments()) {
        if (!containsDraft(sent.addedAttachments(), each))
            fields.addedAttachments.append(each);
    }
    m_setup.setDraft(MemoEditorDraft::create(std::move(fields)));
}

QCoro::Task<> MemoComposerFlow::pickMemoImages()
{
    const int remaining = m_setup.draft()->remainingAttachmentCount();
    // A page built without a picker offers no photos.
    if (remaining <= 0 || !m_setup.picker)
        co_return;
    QPointer<MemoComposerFlow> guard(this);
    // Copied out of m_setup because it is still needed below when the flow is gone; the picker
    // must therefore outlive the flow.
    MemoAttachmentPicker* picker = m_setup.picker;
    MemoAttachmentPickResult result;
    try {
        result = co_await picker->pickImages(remaining);
    } catch (const std::exception& error) {
        if (guard && m_setup.showError)
            m_setup.showError(error);
        co_return;
    }
    if (!guard) {
        // Nobody is left to show or send the picked photos, so their files are discarded here.
        co_await picker->discardDrafts(result.drafts);
        co_return;
    }
    // The draft is fetched again, since text typed while the picker was open would be lost with
    // the earlier one. An empty pick changes nothing.
    if (!result.drafts.isEmpty())
        m_setup.setDraft(m_setup.draft()->addAttachmentDrafts(result.drafts));
    if (result.limitReached) {
        if (MessageBarModel* bars = m_setup.messageBars())
            bars->show(entry(QStringLiteral("사진은 최대 3장까지 첨부할 수 있어 앞에서부터 추가했어요."), 3000),
                       MessageBarModel::Placement::replaceCurrent);
    }
}

void MemoComposerFlow::removeMemoImage(int index)
{
    const MemoEditorDraftPtr draft = m_setup.draft();
    if (index < 0 || index >= draft->addedAttachments().size())
        return;
    // A copy, taken before the draft is replaced; the file is discarded only once the page's draft
    // no longer lists it.
    const MemoAttachmentDraft removed = draft->addedAttachments().at(index);
    m_setup.setDraft(draft->removeAddedAttachmentAt(index));
    // A photo that a running send hands to the store is the store's now.
    if (!containsDraft(m_beingSent, removed))
        discard({removed});
}

void MemoComposerFlow::discard(QList<MemoAttachmentDraft> drafts)
{
    if (m_setup.picker && !drafts.isEmpty())
        startWithoutWaiting(m_setup.picker->discardDrafts(std::move(drafts)),
                            QStringLiteral("Memo photo drafts could not be deleted: "));
}

QCoro::Task<> MemoComposerFlow::chooseDate()
{
    if (m_setup.dismissFocus)
        m_setup.dismissFocus();
    QPointer<MemoComposerFlow> guard(this);
    const MemoEditorDraftPtr draft = m_setup.draft();
    // The draft from before the wait only gives the chooser its starting values; the answer is
    // applied to a freshly read one. No answer leaves the schedule as it was, which differs from
    // an answer with clear set.
    const std::optional<DateChoice> choice = co_await m_setup.chooseDate(draft->dueOn(), draft->remindAt());
    if (!guard || !choice)
        co_return;
    if (choice->clear)
        m_setup.setDraft(m_setup.draft()->clearSchedule());
    else
        m_setup.setDraft(m_setup.draft()->withSchedule(MemoSchedule{choice->date, choice->remindAt}));
}

void MemoComposerFlow::clearMemoSchedule()
{
    m_setup.setDraft(m_setup.draft()->clearSchedule());
}

void MemoComposerFlow::useCalendarDateForMemo(const DateTime& date)
{
    // The new schedule carries no reminder, so one chosen earlier for another date is not carried
    // over to this one.
    m_setup.setDraft(m_setup.draft()->withSchedule(MemoSchedule{date, std::nullopt}));
    if (m_setup.focusComposer)
        m_setup.focusComposer();
    if (MessageBarModel* bars = m_setup.messageBars())
        bars->show(entry(QStringLiteral("%1월 %2일로 지정했어요.").arg(date.month()).arg(date.day()), 2000),
                   MessageBarModel::Placement::replaceCurrent);
}

}  // namespace orsel
