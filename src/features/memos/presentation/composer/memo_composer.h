#pragma once

#include "core/time/date_time.h"
#include "features/memos/domain/memo_attachment_draft.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QTextDocument;
class QToolButton;

namespace orsel {

class MemoComposerEdit;
class ScheduleChip;

// What the composer shows of the page's draft and what it asks the page to do.
struct MemoComposerConfig {
    OptionalDateTime dueOn;
    OptionalDateTime remindAt;
    QList<MemoAttachmentDraft> addedAttachments;
    std::function<void()> onPickImages;
    std::function<void(int)> onRemoveImage;
    std::function<void()> onChooseDate;
    std::function<void()> onClearSchedule;
    std::function<void()> onSubmit;
    int maxLines = 5;
};

// The memo input of the inbox and calendar tabs: the text field over the page's shared document,
// the photo button with the staged photos, the date and reminder chip and the send button.
class MemoComposer final : public QWidget {
    Q_OBJECT

public:
    MemoComposer(QTextDocument* document, QWidget* parent = nullptr);

    void setConfig(MemoComposerConfig config);
    [[nodiscard]] MemoComposerEdit* edit() const { return m_edit; }
    void focusInput();
    // The composer's height with a one-line field: what a tab must leave it however long the
    // text grows, so that typing never moves it.
    [[nodiscard]] int leastHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runAfterCommit(std::function<void()> action);
    void refreshPhotos();
    void refreshSchedule();

    MemoComposerConfig m_config;
    MemoComposerEdit* m_edit = nullptr;
    QToolButton* m_pickButton = nullptr;
    QWidget* m_strip = nullptr;
    QHBoxLayout* m_stripLayout = nullptr;
    QWidget* m_blankArea = nullptr;
    ScheduleChip* m_chip = nullptr;
    QToolButton* m_clearDate = nullptr;
    QToolButton* m_send = nullptr;
    QWidget* m_accessory = nullptr;
};

}  // namespace orsel
