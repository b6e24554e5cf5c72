/*
 * Shows one memo as a full page and keeps it in step with the store. rebuild() looks the memo up
 * again and picks one of three bodies for the slot: the missing text, the edit form or the memo
 * itself. Store changes, the periodic timer and the switches in and out of edit mode all lead
 * there. Saving, deleting and reporting are coroutines that hold a QPointer guard, because the
 * page may be destroyed while they wait. m_editing chooses between form and memo, and m_closing
 * stops redraws once the page is leaving the navigator.
 */
#include "features/memos/presentation/detail/memo_detail_page.h"

#include "core/async/start_without_waiting.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/keyed_slot.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/message_bar_model.h"
#include "core/platform/timer_factory.h"
#include "core/presentation/navigator.h"
#include "core/util/app_failure.h"
#include "features/memos/presentation/detail/detail_style.h"
#include "features/memos/presentation/detail/memo_detail_content.h"
#include "features/memos/presentation/detail/memo_detail_header.h"
#include "features/memos/presentation/detail/memo_detail_labels.h"
#include "features/memos/presentation/detail/memo_detail_rules.h"
#include "features/memos/presentation/detail/memo_detail_widgets.h"
#include "features/memos/presentation/detail/memo_item_action.h"
#include "features/memos/presentation/edit/memo_edit_form.h"
#include "features/memos/presentation/sheets/date_picker_sheet.h"
#include "features/memos/presentation/sheets/orsel_bim_confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace orsel {

namespace {

// Labels that depend on the clock can lag behind it by about this long, unless a store change
// redraws them sooner.
constexpr std::chrono::seconds kRedrawInterval{60};
// One key for each kind of body. A rebuild passes the same key again while the kind stays the
// same, which lets the slot keep its child instead of making a new one.
const QString kMissingKey = QStringLiteral("missing");
const QString kEditKey = QStringLiteral("edit");
const QString kMemoKey = QStringLiteral("memo");

// The missing memo's text, centred in the page.
QWidget* missingMemoBody(QWidget* parent)
{
    const MemoDetailStyle& style = kMemoDetailStyle;
    auto* body = new QWidget(parent);
    body->setObjectName(QStringLiteral("memoDetailMissing"));
    auto* layout = new QVBoxLayout(body);
    auto* label = new QLabel(body);
    label->setObjectName(QStringLiteral("memoDetailMissingText"));
    label->setTextFormat(Qt::PlainText);
    label->setText(QStringLiteral("메모를 찾을 수 없습니다."));
    label->setAlignment(Qt::AlignCenter);
    label->setFont(appFont(style.missingSize));
    setTextColor(label, style.muted);
    layout->addWidget(label, 1, Qt::AlignCenter);
    return body;
}

}  // namespace

// m_store is read from m_setup after the setup was moved in, so m_setup has to stay declared
// before m_store. setup.store may be null, but setup.services may not: the constructor and
// showMemo() read through it.
MemoDetailPage::MemoDetailPage(MemoDetailPageSetup setup, QWidget* parent)
    : QWidget(parent), m_setup(std::move(setup)), m_store(m_setup.store)
{
    const MemoDetailStyle& style = kMemoDetailStyle;
    setObjectName(QStringLiteral("memoDetailPage"));
    setGroundColor(this, style.ground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Delete and report are coroutines, started here from plain callbacks that cannot await them.
    MemoDetailHeader::Actions actions;
    actions.onBack = [this] { closePage(); };
    actions.onEdit = [this] { startEditing(); };
    actions.onDelete = [this] { startWithoutWaiting(deleteMemo(), QStringLiteral("Memo delete failed: ")); };
    actions.onReport = [this] { startWithoutWaiting(reportMemo(), QStringLiteral("Memo report failed: ")); };
    m_header = new MemoDetailHeader(std::move(actions), this);
    layout->addWidget(m_header);

    // The frameless window has no back button of its own: a missing memo keeps one here.
    m_missingBar = new QWidget(this);
    auto* missingRow = new QHBoxLayout(m_missingBar);
    missingRow->setContentsMargins(style.headerSidePadding, style.headerVerticalPadding, style.headerSidePadding,
                                   style.headerVerticalPadding);
    QToolButton* back = detailIconButton(icons::kArrowBack, QStringLiteral("메모 목록으로"), style.headerButton,
                                         style.headerIcon, m_missingBar);
    back->setObjectName(QStringLiteral("closeMemoDetail"));
    // The button asks allowBack() just as the navigator's back guard does, so edit mode is left
    // before the page may close.
    connect(back, &QToolButton::clicked, this, [this] {
        if (!allowBack())
            return;
        closePage();
    });
    missingRow->addWidget(back);
    missingRow->addStretch(1);
    m_missingBar->hide();
    layout->addWidget(m_missingBar);

    m_divider = detailDivider(this);
    layout->addWidget(m_divider);
    // The slot puts its bodies inside m_body, so the stretch stays with this one widget whichever
    // body is showing.
    m_body = new QWidget(this);
    m_bodySlot = std::make_unique<KeyedSlot>(m_body);
    layout->addWidget(m_body, 1);

    m_pinnedArea = new QWidget(this);
    m_pinnedArea->setObjectName(QStringLiteral("memoDetailPinnedAction"));
    auto* pinned = new QVBoxLayout(m_pinnedArea);
    pinned->setContentsMargins(0, 0, 0, 0);
    pinned->setSpacing(0);
    pinned->addWidget(detailDivider(m_pinnedArea));
    auto* pinnedInner = new QVBoxLayout;
    pinnedInner->setContentsMargins(style.contentPadding, style.pinnedPadding, style.contentPadding,
                                    style.pinnedPadding);
    pinned->addLayout(pinnedInner);
    // Hidden until a memo needs it; the missing text and the edit form hide it again.
    m_pinnedArea->hide();
    layout->addWidget(m_pinnedArea);

    // One item action lives as long as the page. It starts as a hidden child of the page itself,
    // and parkItemAction() brings it back to that state.
    m_itemAction = new MemoItemAction(this);
    m_itemAction->hide();
    connect(m_itemAction, &MemoItemAction::openRequested, this, &MemoDetailPage::openItemComposer);
    connect(m_itemAction, &MemoItemAction::closeRequested, this, &MemoDetailPage::closeItemComposer);
    connect(m_itemAction, &MemoItemAction::submitRequested, this,
            [this] { startWithoutWaiting(addItem(), QStringLiteral("Memo item could not be added: ")); });

    // Without a store there is nothing to listen to, and findMemo() then finds no memo, so the
    // page shows the missing text.
    if (m_store)
        connect(m_store, &MemoStore::changed, this, &MemoDetailPage::rebuild);
    // The age and the D-day move on while the page stays open, past midnight too.
    if (TimerFactory* timers = m_setup.services->ports.timers)
        m_minuteTimer = timers->startPeriodic(kRedrawInterval, this, [this] { rebuild(); });
    // The first fill comes last, because rebuild() touches the header, both bars, the slot and the
    // item action, which all have to exist by then.
    rebuild();
}

MemoDetailPage::~MemoDetailPage()
{
    // The slot's child goes first, while the page's own widgets it may point at still stand.
    m_bodySlot->destroyNow();
}

// Without a navigator above context nothing is created and the coroutine ends at once.
QCoro::Task<> MemoDetailPage::open(QWidget* context, MemoDetailPageSetup setup)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return;
    auto* page = new MemoDetailPage(std::move(setup));
    // Once the page is gone the back guard answers true, so a route whose page no longer exists
    // cannot hold up going back.
    QPointer<MemoDetailPage> guard(page);
    // Named first: GCC 12 destroys the captures of a lambda made inside a co_await statement twice.
    BackGuard backGuard = [guard] { return !guard || guard->allowBack(); };
    co_await navigator->push(page, std::move(backGuard));
}

// Null while the edit form or the missing text is showing, since the cast fails for those bodies.
MemoDetailContent* MemoDetailPage::content() const
{
    return qobject_cast<MemoDetailContent*>(m_bodySlot->current());
}

// Searches the store's list by id on each call. The result is null when the store is gone or no
// longer lists the memo, and rebuild() treats both alike.
MemoPtr MemoDetailPage::findMemo() const
{
    if (!m_store)
        return nullptr;
    for (const MemoPtr& memo : m_store->memos()) {
        if (memo->id() == m_setup.memoId)
            return memo;
    }
    return nullptr;
}

// A missing memo wins over edit mode, so a memo that vanishes from the store replaces even an open
// form. After closePage() has set m_closing, store changes and timer ticks leave the page as it
// last looked.
void MemoDetailPage::rebuild()
{
    if (m_closing)
        return;
    const MemoPtr memo = findMemo();
    if (!memo)
        showMissing();
    else if (m_editing)
        showEditForm(*memo);
    else
        showMemo(*memo);
}

// Has to run before the slot replaces its child. Qt deletes a widget's children with it, so an
// item action still inside a replaced body would be destroyed while m_itemAction kept pointing at
// it.
void MemoDetailPage::parkItemAction()
{
    if (m_itemAction->parentWidget() != this) {
        m_itemAction->hide();
        m_itemAction->setParent(this);
    }
    m_itemAction->hide();
}

// Hides the header with its edit, delete and report actions, so the back button of the missing bar
// is what remains.
void MemoDetailPage::showMissing()
{
    parkItemAction();
    m_header->hide();
    m_divider->hide();
    m_pinnedArea->hide();
    m_missingBar->show();
    m_bodySlot->show(kMissingKey, [](QWidget* parent) { return missingMemoBody(parent); });
}

// The factory passed to the slot borrows memo by reference, so it may run only during show() and
// must not be kept for later. What the form needs is copied into its setup.
void MemoDetailPage::showEditForm(const Memo& memo)
{
    parkItemAction();
    m_header->hide();
    m_divider->hide();
    m_missingBar->hide();
    m_pinnedArea->hide();
    // The form is made once per edit: later store changes leave the user's input alone.
    m_bodySlot->show(kEditKey, [this, &memo](QWidget* parent) {
        MemoEditForm::Setup form;
        form.memoId = memo.id();
        form.content = memo.content();
        form.dueOn = memo.dueOn();
        form.remindAt = memo.remindAt();
        form.attachments = memo.attachments();
        form.picker = m_setup.picker;
        // The form's callbacks hold a guard instead of this, because a save or the date sheet can
        // still be running when the page goes.
        QPointer<MemoDetailPage> guard(this);
        form.onCancel = [guard] {
            if (!guard)
                return;
            guard->m_editing = false;
            guard->rebuild();
        };
        // The result tells the form whether the save went through. Captures live in the lambda and
        // not in the coroutine, so guard is read only before the await: a form destroyed in the
        // meantime would take the lambda with it.
        form.onSave = [guard](MemoEditResult result) -> QCoro::Task<bool> {
            if (!guard)
                co_return false;
            co_return co_await guard->saveEdit(std::move(result));
        };
        const Clock clock = m_setup.services->ports.clock;
        form.chooseDate = [guard, clock](OptionalDateTime dueOn,
                                         OptionalDateTime remindAt) -> QCoro::Task<std::optional<DateChoice>> {
            if (!guard)
                co_return std::nullopt;
            // The captured clock is const here and has to serve later openings of the sheet too,
            // so a copy is moved on instead.
            Clock sheetClock = clock;
            co_return co_await showDatePickerSheet(guard, dueOn, remindAt, std::move(sheetClock));
        };
        form.services = m_setup.services;
        return new MemoEditForm(std::move(form), parent);
    });
}

// Runs on each rebuild while the memo exists and is not being edited, and refreshes the header,
// the rows and the item action. m_store is not null here, because findMemo() has just found the
// memo in it.
void MemoDetailPage::showMemo(const Memo& memo)
{
    const QString userId = m_store->currentUserId();
    const MemoDetailRights rights =
        memoDetailRights(memo, userId, m_setup.canDelete, static_cast<bool>(m_setup.onReportMemo));
    // Read once, so the author line's age and the due line's D-day are measured against the same
    // moment.
    const DateTime now = m_setup.services->now();
    // Starts from a fresh state each time: a memo whose due date or reminder was removed leaves
    // that line at its default instead of keeping the earlier text.
    MemoDetailHeader::State header;
    header.authorLine = detailAuthorLine(memo, userId, now);
    if (memo.dueOn())
        header.dueLine = detailDueLine(*memo.dueOn(), now);
    if (memo.remindAt())
        header.reminderLine = detailReminderLine(*memo.remindAt());
    header.canEdit = rights.canEdit;
    header.canDelete = rights.canDelete;
    header.canReport = rights.canReport;
    m_header->setState(header);
    m_missingBar->hide();
    m_header->show();
    m_divider->show();

    auto* content = qobject_cast<MemoDetailContent*>(m_bodySlot->show(
        kMemoKey, [this](QWidget* parent) { return new MemoDetailContent(m_setup.services, parent); }));
    QList<MemoDetailContent::Row> rows;
    // The callbacks copy the item, since the checklist they came from may have been replaced
    // before the user clicks. An action the user has no right to stays unset: on an open memo
    // another member's item gets onToggle but neither onEdit nor onDelete, and on a done memo a
    // row gets none of the three.
    for (const MemoItem& item : memo.checklistItems()) {
        MemoDetailItemRow::Actions actions;
        if (rights.canToggleItems) {
            actions.onToggle = [this, item] {
                startWithoutWaiting(toggleItem(item), QStringLiteral("Memo item could not be toggled: "));
            };
        }
        if (rights.canChangeItem(item, userId)) {
            actions.onEdit = [this, item] {
                startWithoutWaiting(editItem(item), QStringLiteral("Memo item could not be edited: "));
            };
            actions.onDelete = [this, item] {
                startWithoutWaiting(deleteItem(item), QStringLiteral("Memo item could not be deleted: "));
            };
        }
        rows.append({item, std::move(actions)});
    }
    // The rows are set first, since a newly added item needs its row before it can be scrolled
    // into view.
    content->setMemo(memo, std::move(rows));
    placeItemAction(rights.open);
    scheduleItemActionPinUpdate(rights.open);
    revealAddedItem();
}

// False means the request was used up by leaving edit mode. With the form open over an existing
// memo, the first back returns to the memo and drops unsaved input, and the second one gets true.
bool MemoDetailPage::allowBack()
{
    if (!m_editing)
        return true;
    m_editing = false;
    rebuild();
    return false;
}

void MemoDetailPage::startEditing()
{
    m_editing = true;
    rebuild();
}

// The message is dropped silently when no message bar provider is set or it returns null. A new
// message replaces the current one, so repeated failures do not queue up.
void MemoDetailPage::showMessage(const QString& text)
{
    const auto& messageBars = m_setup.services->messageBars;
    if (MessageBarModel* bars = messageBars ? messageBars() : nullptr)
        bars->show(MessageBarEntry{text, 4000, QString(), nullptr}, MessageBarModel::Placement::replaceCurrent);
}

// Pops whatever lies over the page, then the page itself. With the inbox, this page and a photo
// viewer on the stack, depth is 3: the viewer goes first, then the page, and the inbox stays. The
// depth check keeps the loop from popping the last route.
void MemoDetailPage::closePage()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator || m_closing)
        return;
    // A route opened from the page (the photo viewer) goes with it.
    while (navigator->depth() > 1 && navigator->currentRoute() != this)
        navigator->pop();
    if (navigator->currentRoute() == this) {
        // Set before pop(), so a store change or a second close request during the pop finds the
        // page already closing.
        m_closing = true;
        navigator->pop();
    }
}

// True only after the store's update finished without throwing. On failure m_editing stays set and
// nothing is rebuilt, so the form keeps the user's input for another try.
QCoro::Task<bool> MemoDetailPage::saveEdit(MemoEditResult result)
{
    if (!m_store)
        co_return false;
    QPointer<MemoDetailPage> guard(this);
    QPointer<MemoStore> store = m_store;
    MemoEdit edit;
    edit.memoId = m_setup.memoId;
    edit.content = result.content;
    edit.dueOn = result.dueOn;
    edit.remindAt = result.remindAt;
    edit.retainedAttachments = result.retainedAttachments;
    edit.addedAttachments = result.addedAttachments;
    try {
        co_await store->updateMemo(std::move(edit));
    } catch (const std::exception&) {
        if (guard)
            guard->showMessage(QStringLiteral("메모를 수정하지 못했습니다."));
        co_return false;
    }
    // A store change reported during the update still found m_editing set and kept the form; this
    // rebuild is what brings the memo back.
    if (guard) {
        guard->m_editing = false;
        guard->rebuild();
    }
    co_return true;
}

// Asks first, then deletes. The page may vanish during either wait, so the guard is checked after
// both.
QCoro::Task<> MemoDetailPage::deleteMemo()
{
    QPointer<MemoDetailPage> guard(this);
    ConfirmDialogOptions options =
        detailDeleteQuestion(QStringLiteral("메모를 삭제할까요?"),
                             QStringLiteral("하위 항목을 포함한 메모 전체가 모든 공간 멤버에게서 사라집니다."),
                             QStringLiteral("confirmDeleteMemoFromDetail"));
    const bool confirmed = co_await showOrselBimConfirmDialog(this, std::move(options));
    // The store is checked again too, as it may have been destroyed while the dialog was open.
    // Past this line the page is alive, so members may be used directly until the next await.
    if (!confirmed || !guard || !guard->m_store)
        co_return;
    QPointer<MemoStore> store = m_store;
    try {
        // A copy is moved into the call, because findMemo() still needs m_setup.memoId afterwards.
        QString memoId = m_setup.memoId;
        co_await store->deleteMemo(std::move(memoId));
    } catch (const std::exception&) {
        if (guard)
            guard->showMessage(QStringLiteral("메모를 삭제하지 못했습니다."));
        co_return;
    }
    // Without this the page would stay open on the text for a missing memo.
    if (guard)
        guard->closePage();
}

// Does nothing unless both callbacks are set: one asks for the reason and details, the other sends
// the report.
QCoro::Task<> MemoDetailPage::reportMemo()
{
    if (!m_setup.onReportMemo || !m_setup.askReport)
        co_return;
    QPointer<MemoDetailPage> guard(this);
    // Both callbacks are copied into the coroutine, because m_setup goes with the page while the
    // sheet or the sending may still be running.
    const auto ask = m_setup.askReport;
    const auto report = m_setup.onReportMemo;
    QString memoId = m_setup.memoId;
    const std::optional<MemoReport> draft = co_await ask(this, std::move(memoId));
    // A page that went while the sheet was open drops the draft, and nothing is sent.
    if (!draft || !guard)
        co_return;
    try {
        MemoReport sent = *draft;
        co_await report(std::move(sent));
    } catch (const std::exception&) {
        if (guard)
            guard->showMessage(QStringLiteral("신고를 접수하지 못했습니다. 잠시 후 다시 시도해주세요."));
        co_return;
    }
    if (guard)
        guard->showMessage(QStringLiteral("신고를 접수했습니다. 확인 후 필요한 조치를 진행할게요."));
}

}  // namespace orsel
