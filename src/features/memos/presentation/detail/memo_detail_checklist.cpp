// The checklist operations of the detail page: adding, checking, editing and deleting items, and
// the item action that moves under the list once the content scrolls. Values handed to an awaited
// call are named and moved first: GCC 12 destroys temporaries made inside a co_await statement twice.
#include "features/memos/presentation/detail/memo_detail_page.h"

#include "core/async/after_next_frame.h"
#include "core/presentation/animation_policy.h"
#include "features/memos/presentation/detail/detail_style.h"
#include "features/memos/presentation/detail/memo_detail_content.h"
#include "features/memos/presentation/detail/memo_detail_rules.h"
#include "features/memos/presentation/detail/memo_detail_widgets.h"
#include "features/memos/presentation/detail/memo_item_action.h"
#include "features/memos/presentation/detail/memo_item_edit_dialog.h"
#include "features/memos/presentation/sheets/orsel_bim_confirm_dialog.h"

#include <QCoreApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QScrollBar>

namespace orsel {

void MemoDetailPage::placeItemAction(bool open)
{
    MemoDetailContent* shown = content();
    if (!open || !shown) {
        if (shown)
            shown->placeItemAction(nullptr);
        parkItemAction();
        m_pinnedArea->hide();
        return;
    }
    m_itemAction->setComposerOpen(m_itemComposerOpen);
    m_itemAction->setAdding(m_addingItem);
    if (m_itemActionPinned) {
        shown->placeItemAction(nullptr);
        if (m_itemAction->parentWidget() != m_pinnedArea) {
            m_itemAction->setParent(m_pinnedArea);
            qobject_cast<QBoxLayout*>(m_pinnedArea->layout()->itemAt(1)->layout())->addWidget(m_itemAction);
        }
        m_itemAction->show();
        m_pinnedArea->show();
        return;
    }
    m_pinnedArea->hide();
    shown->placeItemAction(m_itemAction);
}

void MemoDetailPage::scheduleItemActionPinUpdate(bool open)
{
    if (!open || m_itemActionPinned)
        return;
    QPointer<MemoDetailPage> guard(this);
    afterNextFrame(this, [guard] {
        if (!guard || guard->m_closing || guard->m_itemActionPinned || guard->m_editing)
            return;
        const MemoPtr memo = guard->findMemo();
        MemoDetailContent* shown = guard->content();
        if (!memo || memo->isDone() || !shown)
            return;
        // Integer scroll ranges: anything above zero is more than half a pixel to scroll.
        if (shown->verticalScrollBar()->maximum() <= 0)
            return;
        const bool hadFocus = guard->m_itemComposerOpen && guard->m_itemAction->input()->hasFocus();
        guard->m_itemActionPinned = true;
        guard->placeItemAction(true);
        // Moving the input to its pinned place took its focus.
        if (hadFocus)
            guard->focusItemInputAfterFrame();
    });
}

void MemoDetailPage::focusItemInputAfterFrame()
{
    QPointer<MemoDetailPage> guard(this);
    afterNextFrame(this, [guard] {
        if (guard && !guard->m_closing && guard->m_itemComposerOpen && guard->m_itemAction->isVisible())
            guard->m_itemAction->input()->setFocus(Qt::OtherFocusReason);
    });
}

void MemoDetailPage::openItemComposer()
{
    m_itemComposerOpen = true;
    m_itemAction->setComposerOpen(true);
    focusItemInputAfterFrame();
}

void MemoDetailPage::closeItemComposer()
{
    m_itemAction->input()->clearFocus();
    m_itemAction->input()->clear();
    m_itemComposerOpen = false;
    m_itemAction->setComposerOpen(false);
}

void MemoDetailPage::scrollContentToEnd()
{
    MemoDetailContent* shown = content();
    if (!shown)
        return;
    // The scroll range follows the rows only once they are laid out, which Qt otherwise leaves to
    // later events: lay out the page (the pinned action takes its height from the content) and
    // the column now, so the end taken below is the end with the new row.
    if (layout())
        layout()->activate();
    if (shown->column()->layout())
        shown->column()->layout()->activate();
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(shown, &relayout);
    QScrollBar* bar = shown->verticalScrollBar();
    if (!animationsEnabled()) {
        bar->setValue(bar->maximum());
        return;
    }
    auto* animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(kMemoDetailStyle.scrollToEndMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(bar->maximum());
    // A row that wraps once it has its width grows the range again while the animation runs.
    connect(bar, &QScrollBar::rangeChanged, animation,
            [animation](int, int maximum) { animation->setEndValue(maximum); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void MemoDetailPage::revealAddedItem()
{
    const MemoPtr memo = findMemo();
    if (!m_itemsBeforeAddition || !memo || memo->checklistItems().size() <= *m_itemsBeforeAddition)
        return;
    m_itemsBeforeAddition.reset();
    // Queued after the pin check of the same build, so a row that made the content overflow is
    // scrolled to once the action has moved under the list.
    QPointer<MemoDetailPage> guard(this);
    afterNextFrame(this, [guard] {
        if (guard && !guard->m_closing && !guard->m_editing && guard->m_itemActionPinned)
            guard->scrollContentToEnd();
    });
}

QCoro::Task<> MemoDetailPage::addItem()
{
    const QString text = m_itemAction->trimmedText();
    if (text.isEmpty() || m_addingItem || !m_store)
        co_return;
    QPointer<MemoDetailPage> guard(this);
    QPointer<MemoStore> store = m_store;
    m_addingItem = true;
    m_itemAction->setAdding(true);
    const MemoPtr before = findMemo();
    const qsizetype itemsBefore = before ? before->checklistItems().size() : 0;
    bool added = true;
    try {
        NewMemoItem added{m_setup.memoId, text};
        co_await store->addMemoItem(std::move(added));
    } catch (const std::exception&) {
        added = false;
    }
    // The input belongs to the page: nothing of it is touched once the page went.
    if (!guard)
        co_return;
    m_addingItem = false;
    m_itemAction->setAdding(false);
    if (!added) {
        showMessage(QStringLiteral("항목을 추가하지 못했습니다."));
        co_return;
    }
    m_itemAction->input()->clear();
    // The store may report the new item only after the call returned; its row is scrolled to then.
    const MemoPtr after = findMemo();
    if (!after || after->checklistItems().size() <= itemsBefore)
        m_itemsBeforeAddition = itemsBefore;
    afterNextFrame(this, [guard] {
        if (!guard || guard->m_closing)
            return;
        if (guard->m_itemActionPinned)
            guard->scrollContentToEnd();
        if (guard->m_itemComposerOpen && guard->m_itemAction->isVisible())
            guard->m_itemAction->input()->setFocus(Qt::OtherFocusReason);
    });
}

QCoro::Task<> MemoDetailPage::toggleItem(MemoItem item)
{
    if (!m_store)
        co_return;
    QPointer<MemoDetailPage> guard(this);
    QPointer<MemoStore> store = m_store;
    const MemoPtr memo = findMemo();
    const bool completes = toggleCompletesMemo(memo.get(), item.id);
    try {
        MemoItemRef toggled{m_setup.memoId, item.id};
        co_await store->toggleMemoItem(std::move(toggled));
    } catch (const std::exception&) {
        if (guard)
            guard->showMessage(QStringLiteral("항목 상태를 변경하지 못했습니다."));
        co_return;
    }
    if (guard && completes)
        guard->closePage();
}

QCoro::Task<> MemoDetailPage::editItem(MemoItem item)
{
    QPointer<MemoDetailPage> guard(this);
    MemoItem shown = item;
    const std::optional<QString> text = co_await showMemoItemEditDialog(this, std::move(shown));
    if (!text || *text == item.content || !guard || !guard->m_store)
        co_return;
    QPointer<MemoStore> store = m_store;
    try {
        MemoItemEdit change{m_setup.memoId, item.id, *text};
        co_await store->updateMemoItem(std::move(change));
    } catch (const std::exception&) {
        if (guard)
            guard->showMessage(QStringLiteral("항목을 수정하지 못했습니다."));
    }
}

QCoro::Task<> MemoDetailPage::deleteItem(MemoItem item)
{
    QPointer<MemoDetailPage> guard(this);
    ConfirmDialogOptions options =
        detailDeleteQuestion(QStringLiteral("항목을 삭제할까요?"), memoItemDeleteMessage(item.content),
                             QStringLiteral("confirmDeleteMemoItem"));
    const bool confirmed = co_await showOrselBimConfirmDialog(this, std::move(options));
    if (!confirmed || !guard || !guard->m_store)
        co_return;
    QPointer<MemoStore> store = m_store;
    try {
        MemoItemRef removed{m_setup.memoId, item.id};
        co_await store->deleteMemoItem(std::move(removed));
    } catch (const std::exception&) {
        if (guard)
            guard->showMessage(QStringLiteral("항목을 삭제하지 못했습니다."));
    }
}

}  // namespace orsel
