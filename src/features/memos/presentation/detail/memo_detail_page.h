#pragma once

#include "features/memos/application/memo_store.h"
#include "features/memos/presentation/shared/memo_screen_services.h"
#include "features/moderation/domain/moderation_repository.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace orsel {

class KeyedSlot;
class MemoAttachmentPicker;
class MemoDetailContent;
class MemoDetailHeader;
class MemoEditForm;
class MemoItemAction;
class PeriodicTimer;
struct MemoEditResult;

// What the inbox opens a memo's detail page with.
struct MemoDetailPageSetup {
    // Borrowed; the page reads it on every change and never disposes it.
    MemoStore* store = nullptr;
    MemoAttachmentPicker* picker = nullptr;
    QString memoId;
    // The inbox's decision: the user's own memo, or one the space's owner may remove.
    bool canDelete = false;
    // Reports the memo; empty hides the report action.
    std::function<QCoro::Task<>(MemoReport)> onReportMemo;
    // Asks for the report's reason and details over context; nothing when the sheet was dismissed.
    std::function<QCoro::Task<std::optional<MemoReport>>(QWidget* context, QString memoId)> askReport;
    // The inbox page's services: clock, message bars, photos and links.
    MemoScreenServicesPtr services;
};

// The full-screen page of one memo: its text, photos and checklist, with edit (the author's open
// memo), delete and report. It holds no copy of the memo: every store change looks it up again,
// so other members' changes show at once, and a memo that went shows "메모를 찾을 수 없습니다.".
class MemoDetailPage final : public QWidget {
    Q_OBJECT

public:
    explicit MemoDetailPage(MemoDetailPageSetup setup, QWidget* parent = nullptr);
    ~MemoDetailPage() override;

    // Pushes a page over context's navigator and returns when it was closed.
    static QCoro::Task<> open(QWidget* context, MemoDetailPageSetup setup);

    [[nodiscard]] bool isEditing() const { return m_editing; }
    [[nodiscard]] bool isItemActionPinned() const { return m_itemActionPinned; }
    [[nodiscard]] MemoItemAction* itemAction() const { return m_itemAction; }
    [[nodiscard]] MemoDetailContent* content() const;
    // A back request: refused in edit mode, which it leaves instead.
    [[nodiscard]] bool allowBack();

    void startEditing();
    QCoro::Task<bool> saveEdit(MemoEditResult result);
    QCoro::Task<> deleteMemo();
    QCoro::Task<> reportMemo();

    QCoro::Task<> addItem();
    QCoro::Task<> toggleItem(MemoItem item);
    QCoro::Task<> editItem(MemoItem item);
    QCoro::Task<> deleteItem(MemoItem item);

private:
    [[nodiscard]] MemoPtr findMemo() const;
    void rebuild();
    void showMissing();
    void showEditForm(const Memo& memo);
    void showMemo(const Memo& memo);
    void parkItemAction();
    void placeItemAction(bool open);
    void openItemComposer();
    void closeItemComposer();
    void scheduleItemActionPinUpdate(bool open);
    void scrollContentToEnd();
    void revealAddedItem();
    void focusItemInputAfterFrame();
    void showMessage(const QString& text);
    void closePage();

    MemoDetailPageSetup m_setup;
    QPointer<MemoStore> m_store;
    MemoDetailHeader* m_header = nullptr;
    QWidget* m_divider = nullptr;
    QWidget* m_missingBar = nullptr;
    QWidget* m_body = nullptr;
    std::unique_ptr<KeyedSlot> m_bodySlot;
    QWidget* m_pinnedArea = nullptr;
    MemoItemAction* m_itemAction = nullptr;
    std::unique_ptr<PeriodicTimer> m_minuteTimer;

    bool m_editing = false;
    bool m_itemComposerOpen = false;
    bool m_addingItem = false;
    bool m_itemActionPinned = false;
    bool m_closing = false;
    // After an addition, the number of items the memo had before it: the store may report the new
    // item after the call returned, so its row is scrolled into view once the memo has more.
    std::optional<qsizetype> m_itemsBeforeAddition;
};

}  // namespace orsel
