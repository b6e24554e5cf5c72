#pragma once

#include "features/memos/application/memo_inbox_session.h"
#include "features/memos/application/memo_store.h"
#include "features/memos/presentation/composer/memo_composer.h"
#include "features/memos/presentation/list/memo_list_view.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class QScrollArea;
class QTextDocument;
class QVBoxLayout;

namespace orsel {

class CenteredEmptyMessage;
class MemoListView;
class MemoReorderSession;
class MessageBarModel;
class PinnedHeader;
class SectionHeading;
class TodayLine;

// What the page hands the inbox tab on every redraw.
struct MemoInboxTabConfig {
    MemoStore* store = nullptr;
    MemoInboxSession* inboxSession = nullptr;
    MemoComposerConfig composer;
    MemoListSelection selection;
    std::function<bool(const MemoPtr&)> recordExposure;
    std::function<void(const MemoPtr&)> onCompleteMemo;
    std::function<QCoro::Task<>(MemoMove)> onReorderMemo;
    std::function<MessageBarModel*()> messageBars;
    bool compact = false;
};

// The first tab: today line, composer and the open memos with their heading, emphasis and reorder
// mode. Its collapse and reorder state live as long as the tab. A window too low for the composer
// and a row of the list scrolls the composer with the list.
class MemoInboxTab final : public QWidget {
    Q_OBJECT

public:
    MemoInboxTab(MemoScreenServicesPtr services, QTextDocument* composerDocument, QWidget* parent = nullptr);
    ~MemoInboxTab() override;

    void setConfig(MemoInboxTabConfig config);
    [[nodiscard]] MemoComposer* composer() const { return m_composer; }
    [[nodiscard]] MemoListView* list() const { return m_list; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    [[nodiscard]] QList<MemoPtr> openMemos() const;

    MemoInboxTabConfig m_config;
    QVBoxLayout* m_layout = nullptr;
    TodayLine* m_todayLine = nullptr;
    QWidget* m_todayGap = nullptr;
    PinnedHeader* m_header = nullptr;
    MemoComposer* m_composer = nullptr;
    QWidget* m_composerGap = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_scrolledColumn = nullptr;
    SectionHeading* m_heading = nullptr;
    MemoScreenServicesPtr m_services;
    MemoListView* m_list = nullptr;
    CenteredEmptyMessage* m_empty = nullptr;
    MemoReorderSession* m_reorder = nullptr;
    bool m_sectionExpanded = true;
    QList<MemoPtr> m_visible;
};

}  // namespace orsel
