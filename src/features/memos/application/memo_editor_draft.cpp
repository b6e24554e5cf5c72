/*
 * Builds the successive states of the memo form as constant shared objects. A change copies the
 * current fields, alters some of them and goes through create, so the constructor checks the photo
 * limit again for the result. When there is no room or an index is out of range, the receiver
 * itself is handed back through shared_from_this, which needs the draft to be owned by a
 * shared_ptr, as create arranges.
 */
#include "features/memos/application/memo_editor_draft.h"

namespace orsel {

MemoEditorDraft::MemoEditorDraft(Key, MemoEditorDraftFields fields) : m_fields(std::move(fields))
{
    // Counts from m_fields because the parameter has already been moved from. Kept and added
    // photos share one limit: 2 kept and 2 added make 4 and throw.
    const qsizetype total = m_fields.retainedAttachments.size() + m_fields.addedAttachments.size();
    if (total > kMaxAttachments) {
        throw MemoDraftArgumentError(QStringLiteral("attachmentCount"),
                                     QStringLiteral("메모에는 사진을 최대 3장까지 첨부할 수 있습니다."), total);
    }
}

MemoEditorDraftPtr MemoEditorDraft::create(MemoEditorDraftFields fields)
{
    return std::make_shared<const MemoEditorDraft>(Key{}, std::move(fields));
}

int MemoEditorDraft::attachmentCount() const
{
    return static_cast<int>(m_fields.retainedAttachments.size() + m_fields.addedAttachments.size());
}

MemoEditorDraftPtr MemoEditorDraft::withContent(QString content) const
{
    return copy({.content = std::move(content)});
}

MemoEditorDraftPtr MemoEditorDraft::withSchedule(MemoSchedule schedule) const
{
    // Both dates are replaced as a pair, even by empty ones. Copy has no members for new dates,
    // only a flag that clears them.
    MemoEditorDraftFields fields = m_fields;
    fields.dueOn = schedule.dueOn;
    fields.remindAt = schedule.remindAt;
    return create(std::move(fields));
}

MemoEditorDraftPtr MemoEditorDraft::clearSchedule() const
{
    return copy({.clearSchedule = true});
}

MemoEditorDraftPtr MemoEditorDraft::addAttachmentDrafts(const QList<MemoAttachmentDraft>& drafts) const
{
    const int room = remainingAttachmentCount();
    if (room <= 0)
        return shared_from_this();
    // With 2 photos held and 3 drafts given, room is 1 and only the first draft is appended. The
    // smaller count keeps first() within the list when fewer drafts arrive than would fit.
    return copy(
        {.addedAttachments = m_fields.addedAttachments + drafts.first(std::min<qsizetype>(room, drafts.size()))});
}

MemoEditorDraftPtr MemoEditorDraft::removeAddedAttachmentAt(qsizetype index) const
{
    if (index < 0 || index >= m_fields.addedAttachments.size())
        return shared_from_this();
    QList<MemoAttachmentDraft> added = m_fields.addedAttachments;
    added.removeAt(index);
    return copy({.addedAttachments = std::move(added)});
}

MemoEditorDraftPtr MemoEditorDraft::removeRetainedAttachmentAt(qsizetype index) const
{
    if (index < 0 || index >= m_fields.retainedAttachments.size())
        return shared_from_this();
    QList<MemoAttachment> retained = m_fields.retainedAttachments;
    retained.removeAt(index);
    return copy({.retainedAttachments = std::move(retained)});
}

MemoEditorDraftPtr MemoEditorDraft::copy(Copy change) const
{
    MemoEditorDraftFields fields = m_fields;
    if (change.addedAttachments)
        fields.addedAttachments = std::move(*change.addedAttachments);
    // Tests whether a value was given, not whether it is empty, so blank text or an emptied photo
    // list still replaces the old one.
    if (change.content)
        fields.content = std::move(*change.content);
    if (change.retainedAttachments)
        fields.retainedAttachments = std::move(*change.retainedAttachments);
    if (change.clearSchedule) {
        fields.dueOn.reset();
        fields.remindAt.reset();
    }
    return create(std::move(fields));
}

}  // namespace orsel
