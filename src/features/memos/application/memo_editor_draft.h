#pragma once

#include "core/time/date_time.h"
#include "core/util/app_failure.h"
#include "features/memos/domain/memo_attachment.h"
#include "features/memos/domain/memo_attachment_draft.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace orsel {

class MemoEditorDraft;
using MemoEditorDraftPtr = std::shared_ptr<const MemoEditorDraft>;

// An argument outside what the receiver accepts, with the argument's name and the refused value.
class MemoDraftArgumentError : public AppFailure {
public:
    MemoDraftArgumentError(QString name, QString message, qsizetype invalidValue)
        : AppFailure(std::move(message)), m_name(std::move(name)), m_invalidValue(invalidValue)
    {
    }

    [[nodiscard]] const QString& name() const { return m_name; }
    [[nodiscard]] qsizetype invalidValue() const { return m_invalidValue; }

private:
    QString m_name;
    qsizetype m_invalidValue = 0;
};

struct MemoEditorDraftFields {
    // As typed, not trimmed.
    QString content;
    OptionalDateTime dueOn;
    OptionalDateTime remindAt;
    // Photos of the edited memo that stay.
    QList<MemoAttachment> retainedAttachments;
    // Newly picked photos.
    QList<MemoAttachmentDraft> addedAttachments;
};

struct MemoSchedule {
    OptionalDateTime dueOn;
    OptionalDateTime remindAt;
};

// The immutable state of the memo composer and the edit form. Every change answers a new draft (or
// the receiver when nothing can change); a draft never holds more than kMaxAttachments photos.
class MemoEditorDraft final : public std::enable_shared_from_this<MemoEditorDraft> {
    struct Key {};

public:
    static constexpr int kMaxAttachments = 3;

    MemoEditorDraft(Key, MemoEditorDraftFields fields);

    // Fails with MemoDraftArgumentError ("attachmentCount") when there are more than three photos.
    [[nodiscard]] static MemoEditorDraftPtr create(MemoEditorDraftFields fields = {});

    [[nodiscard]] const QString& content() const { return m_fields.content; }
    [[nodiscard]] const OptionalDateTime& dueOn() const { return m_fields.dueOn; }
    [[nodiscard]] const OptionalDateTime& remindAt() const { return m_fields.remindAt; }
    [[nodiscard]] const QList<MemoAttachment>& retainedAttachments() const { return m_fields.retainedAttachments; }
    [[nodiscard]] const QList<MemoAttachmentDraft>& addedAttachments() const { return m_fields.addedAttachments; }

    [[nodiscard]] int attachmentCount() const;
    [[nodiscard]] int remainingAttachmentCount() const { return kMaxAttachments - attachmentCount(); }
    [[nodiscard]] QString normalizedContent() const { return m_fields.content.trimmed(); }
    [[nodiscard]] bool canSubmit() const { return !normalizedContent().isEmpty() || attachmentCount() >= 1; }

    [[nodiscard]] MemoEditorDraftPtr reset() const { return create(); }
    [[nodiscard]] MemoEditorDraftPtr withContent(QString content) const;
    // Without a reminder in schedule, an earlier reminder is dropped.
    [[nodiscard]] MemoEditorDraftPtr withSchedule(MemoSchedule schedule) const;
    [[nodiscard]] MemoEditorDraftPtr clearSchedule() const;
    // Keeps only as many of drafts as there is room for.
    [[nodiscard]] MemoEditorDraftPtr addAttachmentDrafts(const QList<MemoAttachmentDraft>& drafts) const;
    [[nodiscard]] MemoEditorDraftPtr removeAddedAttachmentAt(qsizetype index) const;
    [[nodiscard]] MemoEditorDraftPtr removeRetainedAttachmentAt(qsizetype index) const;

private:
    // A value left out keeps the draft's own.
    struct Copy {
        std::optional<QList<MemoAttachmentDraft>> addedAttachments;
        bool clearSchedule = false;
        std::optional<QString> content;
        std::optional<QList<MemoAttachment>> retainedAttachments;
    };

    [[nodiscard]] MemoEditorDraftPtr copy(Copy change) const;

    MemoEditorDraftFields m_fields;
};

}  // namespace orsel
