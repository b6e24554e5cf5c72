#pragma once

#include "features/memos/presentation/page/memo_inbox_tab_context.h"

#include <QList>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace orsel {

class CenteredEmptyMessage;
class MemoComposer;
class MemoListView;
class MemoReorderSession;
class PinnedHeader;
class SectionHeading;
class TodayLine;

// The first tab: today line, composer and the open memos with their heading, emphasis and reorder
// mode. It draws from the page's state and store and follows their changes itself. Its collapse
// and reorder state live as long as the tab. A window too low for the composer and a row of the
// list scrolls the composer with the list.
class MemoInboxTab final : public QWidget {
    Q_OBJECT

public:
    explicit MemoInboxTab(MemoInboxTabContext context, QWidget* parent = nullptr);
    ~MemoInboxTab() override;

    // Draws everything again: the page placed the tab, or the minute moved on.
    void refresh();
    [[nodiscard]] MemoComposer* composer() const { return m_composer; }
    [[nodiscard]] MemoListView* list() const { return m_list; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The today line, the composer and where they go in the tab's height.
    void refreshLayout();
    // The heading and the memos under it.
    void refreshSection();
    // The seen-reporting gate opened or closed (lifecycle, tab, window), or the window changed
    // its form.
    void onShownChanged();
    [[nodiscard]] QList<MemoPtr> openMemos() const;

    MemoInboxTabContext m_context;
    QVBoxLayout* m_layout = nullptr;
    TodayLine* m_todayLine = nullptr;
    QWidget* m_todayGap = nullptr;
    PinnedHeader* m_header = nullptr;
    MemoComposer* m_composer = nullptr;
    QWidget* m_composerGap = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_scrolledColumn = nullptr;
    SectionHeading* m_heading = nullptr;
    MemoListView* m_list = nullptr;
    CenteredEmptyMessage* m_empty = nullptr;
    MemoReorderSession* m_reorder = nullptr;
    bool m_sectionExpanded = true;
    bool m_drawnCompact = false;
    QList<MemoPtr> m_visible;
};

}  // namespace orsel
