/*
 * Sends the composer's draft and afterwards takes out of the composer just what was sent, since
 * the user can go on editing during the wait. submitMemo keeps the draft it started with, awaits
 * the store and hands that draft to finishSend, which compares it with the current one. Photos and
 * the date sheet are left to m_editing, which asks for m_beingSent so that removing a photo during
 * a send doesn't delete its file.
 */
#include "features/memos/presentation/page/memo_composer_flow.h"

#include "core/presentation/message_bar_model.h"
#include "features/memos/presentation/page/memo_inbox_page_state.h"

#include <QPointer>

namespace orsel {

namespace {

MessageBarEntry entry(QString text, int durationMs)
{
    return MessageBarEntry{std::move(text), durationMs, QString(), nullptr};
}

}  // namespace

// m_editing is declared after m_setup and so built after it; it copies from the member because the
// parameter has been moved from by then.
MemoComposerFlow::MemoComposerFlow(MemoStore& store, MemoInboxPageState& state, Setup setup, QObject* parent)
    : QObject(parent), m_store(store), m_state(state), m_setup(std::move(setup)),
      m_editing(m_state.memoDraftState(),
                MemoDraftEditing::Setup{
                    .screen = this,
                    .chooseDate = m_setup.chooseDate,
                    .dismissFocus = m_setup.dismissFocus,
                    .picker = m_setup.picker,
                    .onPickRefused = [this](const MemoAttachmentPickException& error) { showError(error); },
                    .onPickFailed = [this](const std::exception& error) { showError(error); },
                    .onPickLimitReached =
                        [this] {
                            showMessage(QStringLiteral("사진은 최대 3장까지 첨부할 수 있어 앞에서부터 추가했어요."),
                                        3000);
                        },
                    .photosBeingSaved = [this] { return m_beingSent; }})
{
}

QCoro::Task<> MemoComposerFlow::submitMemo()
{
    if (m_sending)
        co_return;
    // This pointer stays with the draft being sent even when the page's state takes another one
    // during the wait.
    const MemoEditorDraftPtr draft = m_state.memoDraft();
    if (!draft->canSubmit())
        co_return;
    QPointer<MemoComposerFlow> guard(this);
    // Both fields are set before the signal, so listeners see the send and its photos together,
    // and a second call returns at the first check.
    m_sending = true;
    m_beingSent = draft->addedAttachments();
    Q_EMIT sendingChanged();
    // Built before the wait: GCC mishandles braced temporaries inside a co_await expression.
    NewMemo memo{draft->normalizedContent(), draft->dueOn(), draft->remindAt(), draft->addedAttachments()};
    try {
        co_await m_store.addMemo(std::move(memo));
    } catch (const std::exception& error) {
        // The flow can be destroyed during the wait; from then on no member may be touched.
        if (!guard)
            co_return;
        // A failed send leaves text and draft as they are, so the user can send again.
        m_sending = false;
        m_beingSent.clear();
        Q_EMIT sendingChanged();
        showError(error);
        co_return;
    }
    if (!guard)
        co_return;
    m_sending = false;
    finishSend(*draft);
    m_beingSent.clear();
    Q_EMIT sendingChanged();
    Q_EMIT composerFocusRequested();
}

void MemoComposerFlow::finishSend(const MemoEditorDraft& sent)
{
    // Only what was sent leaves the composer: text typed after it, photos picked and a schedule
    // chosen while the send ran stay.
    QTextDocument* document = m_state.composerDocument();
    const QString text = document->toPlainText();
    QString remaining = text;
    // If "buy milk" was sent and the text is now "buy milk and eggs", " and eggs" remains. Text
    // whose beginning was edited no longer matches and stays whole.
    if (text.startsWith(sent.content()))
        remaining = text.mid(sent.content().size());
    if (remaining.trimmed().isEmpty())
        remaining.clear();
    // Setting the text updates the draft's content.
    if (remaining != text)
        document->setPlainText(remaining);

    const MemoEditorDraftPtr current = m_state.memoDraft();
    MemoEditorDraftFields fields{remaining, current->dueOn(), current->remindAt(), {}, {}};
    // Date and reminder count as one schedule: if either changed during the send, both are kept.
    if (current->dueOn() == sent.dueOn() && current->remindAt() == sent.remindAt()) {
        fields.dueOn.reset();
        fields.remindAt.reset();
    }
    for (const MemoAttachmentDraft& each : current->addedAttachments()) {
        // The loop starts from the current photos, so one removed during the send doesn't come
        // back.
        if (!containsStagedPhoto(sent.addedAttachments(), each))
            fields.addedAttachments.append(each);
    }
    m_state.setMemoDraft(MemoEditorDraft::create(std::move(fields)));
}

QCoro::Task<> MemoComposerFlow::pickMemoImages()
{
    return m_editing.pickImages();
}

void MemoComposerFlow::removeMemoImage(int index)
{
    m_editing.removeAddedAt(index);
}

QCoro::Task<> MemoComposerFlow::chooseDate()
{
    return m_editing.chooseDate();
}

void MemoComposerFlow::clearMemoSchedule()
{
    m_editing.clearSchedule();
}

void MemoComposerFlow::useCalendarDateForMemo(const DateTime& date)
{
    // The chosen day is passed without a reminder.
    m_state.setMemoDraft(m_state.memoDraft()->withSchedule(MemoSchedule{date, std::nullopt}));
    Q_EMIT composerFocusRequested();
    showMessage(QStringLiteral("%1월 %2일로 지정했어요.").arg(date.month()).arg(date.day()), 2000);
}

void MemoComposerFlow::showMessage(const QString& text, int durationMs)
{
    // The model is looked up for each message; when there is none, the message is dropped.
    if (MessageBarModel* bars = m_setup.messageBars())
        bars->show(entry(text, durationMs), MessageBarModel::Placement::replaceCurrent);
}

void MemoComposerFlow::showError(const std::exception& error)
{
    if (m_setup.showError)
        m_setup.showError(error);
}

}  // namespace orsel
