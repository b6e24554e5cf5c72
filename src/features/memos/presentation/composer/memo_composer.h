#pragma once

#include "features/memos/presentation/shared/memo_screen_services.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace orsel {

class MemoComposerEdit;
class MemoComposerFlow;
class MemoInboxPageState;
class ScheduleChip;

// The memo input of the inbox and calendar tabs: the text field over the page's shared document,
// the photo button with the staged photos, the date and reminder chip and the send button. It
// shows the page's draft as it changes and hands every action to the composer flow.
class MemoComposer final : public QWidget {
    Q_OBJECT

public:
    MemoComposer(MemoInboxPageState& state, MemoComposerFlow& flow, MemoScreenServicesPtr services,
                 QWidget* parent = nullptr);

    [[nodiscard]] MemoComposerEdit* edit() const { return m_edit; }
    // How many lines the field grows to before it scrolls; 5 unless the tab says otherwise.
    void setMaxLines(int lines);
    void focusInput();
    // The composer's height with a one-line field: what a tab must leave it however long the
    // text grows, so that typing never moves it.
    [[nodiscard]] int leastHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runAfterCommit(const std::function<void()>& action);
    void refreshDraft();
    void refreshPickButton();
    void refreshPhotos();
    void refreshSchedule();

    MemoInboxPageState& m_state;
    MemoComposerFlow& m_flow;
    MemoScreenServicesPtr m_services;
    // The staged photos drawn in the strip, by their files.
    QStringList m_shownPhotos;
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
