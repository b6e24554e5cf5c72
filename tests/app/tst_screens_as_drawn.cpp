// What a person sees of every screen that this check reaches, drawn by the real program against
// the loopback backend in the whole window as the program shows it (the desktop shell's frame and
// title bar, the development banner, the root, gate chain, navigator, message bars and overlays,
// which give each screen the theme's style sheet), at the usual window size and at the smallest
// one.

#include "app/two_member_programs.h"
#include "core/async/start_without_waiting.h"
#include "core/presentation/app_colors.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/message_bar_model.h"
#include "core/presentation/navigator.h"
#include "core/presentation/overlay_host.h"
#include "core/presentation/root_stack.h"
#include "core/presentation/widgets/choice_box_style.h"
#include "drawn_screen_check.h"
#include "features/auth/presentation/email_auth_page.h"
#include "features/auth/presentation/password_recovery_page.h"
#include "features/auth/presentation/space_gate.h"
#include "features/memos/data/file_memo_attachment_cache.h"
#include "features/memos/presentation/calendar/calendar_long_press_hint.h"
#include "features/memos/presentation/composer/memo_composer_edit.h"
#include "features/memos/presentation/detail/memo_detail_page.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "features/memos/presentation/inbox/memo_inbox_screens.h"
#include "features/memos/presentation/list/memo_list_view.h"
#include "features/memos/presentation/page/inbox_tabs.h"
#include "features/memos/presentation/photos/memo_photo_viewer.h"
#include "features/memos/presentation/settings/settings_page.h"
#include "features/memos/presentation/share/share_memo_page.h"
#include "features/memos/presentation/share/share_style.h"
#include "features/memos/presentation/shared/memo_attachment_image.h"
#include "features/memos/presentation/switcher/space_switcher_menu.h"
#include "patient_try.h"
#include "test_shard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QRegularExpression>
#include <QScrollArea>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <functional>

using namespace orsel;
using namespace orsel::test;

namespace {

constexpr QSize kUsualWindow(420, 720);
constexpr QSize kSmallestWindow(360, 250);
// Long enough for any check: a message bar that the check must see where the program shows it.
constexpr int kHeldBarMs = 10 * 60 * 1000;
// More reads of the members than a row makes while its screen is checked.
constexpr int kEveryReadOfTheRow = 100;

const QString kOwnMemo =
    QStringLiteral("주말 캠핑 준비물 챙기기 ⛺\n텐트, 침낭, 랜턴\n예약 확인: https://example.com/camp");
const QString kPartnerMemo = QStringLiteral("장 보기 🥕");
// A dozen lines in the composer's width: one paragraph that wraps.
const QString kLongPaste = QStringLiteral(
    "📝 다음 주 가족 여행은 토요일 아침 일찍 출발해서 점심은 휴게소에서 먹고 오후에는 바닷가 "
    "산책을 한 뒤 저녁에는 숙소 근처 식당에서 회를 먹기로 했어요. 일요일에는 늦잠을 자고 천천히 돌아오는데 "
    "돌아오는 길에 할머니 댁에 들러서 김치를 받아 오기로 했으니 아이스박스를 꼭 챙겨 주세요. 카메라 배터리도 "
    "충전해 두고, 아이들 수영복과 모자, 선크림, 돗자리와 간식도 잊지 말고 챙기기로 해요. 다음 주 금요일까지 "
    "모두 마무리해요.");
const QString kLatePhotoMemo = QStringLiteral("사진 도착 📷");
constexpr QRgb kLatePhotoTone = 0xFFE0457B;
// More memos than the list shows at once, so that a new one comes in at the top while another
// row leaves at the bottom.
constexpr int kFillerMemos = 10;
const QString kLongSpaceName =
    QStringLiteral("우리 가족의 아주 아주 긴 공유 공간 이름은 여기서 끝나지 않고 계속 이어집니다 🏡");
const QString kSharedText =
    QStringLiteral("다음 주 회의 자료 공유드려요 📎\n발표 순서와 준비물 정리: https://example.com/meeting/notes");

class Scene;

// With ORSEL_DRAWN_SCREENS_DIR set, every checked screen is also saved there as the window shows
// it, so that a change meant to keep the look can be compared before and after.
void saveForComparison(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("ORSEL_DRAWN_SCREENS_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QString fileName = name;
    fileName.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("_"));
    window->grab().save(folder + QLatin1Char('/') + fileName + QStringLiteral(".png"));
}

// The window's own frame as the program draws it around every screen: the title bar across the
// top with its buttons whole, and the screens below it.
QStringList windowFrameFindings(QWidget* window)
{
    auto* titleBar = window->findChild<QWidget*>(QStringLiteral("windowsTitleBar"));
    auto* screens = window->findChild<QWidget*>(QStringLiteral("rootStack"));
    if (!titleBar || !titleBar->isVisible() || !screens)
        return {QStringLiteral("the window shows no title bar")};
    QStringList findings = clippedTexts(titleBar) + cutButtons(titleBar) + coveredControls(titleBar);
    const int titleBottom = titleBar->mapTo(window, QPoint(0, titleBar->height())).y();
    if (screens->mapTo(window, QPoint(0, 0)).y() < titleBottom)
        findings.append(QStringLiteral("the screens begin under the title bar"));
    return findings;
}

// Waits as a patient QTRY does, for a step that answers a screen rather than failing the test.
bool eventually(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 60000);
}

// One screen of the table: how a person reaches it from the inbox (or from a new program's first
// page), and the grounds it must show. Every screen is checked at both window sizes.
struct ScreenRow {
    QString name;
    bool signedIn = true;
    // Opens the screen and answers it (a route, or the content of a sheet or dialog); null when it
    // did not open.
    std::function<QWidget*(Scene&)> open;
    QList<GroundProbe> grounds;
};

class Scene {
public:
    explicit Scene(TwoMemberPrograms& members) : m_members(members) {}

    AppProgram& hana() const { return *m_members.hana; }
    MemoInboxPage* inbox() const { return hana().inbox(); }
    MemoInboxScreens* screens() const { return inbox() ? inbox()->findChild<MemoInboxScreens*>() : nullptr; }
    RootStack* root() const { return hana().window->findChild<RootStack*>(); }
    Navigator* navigator() const { return root()->navigator(); }
    OverlayHost* overlay() const { return root()->overlay(); }

    MemoPtr memoWith(const QString& content) const
    {
        for (const MemoPtr& memo : inbox()->controller()->memos()) {
            if (memo->content() == content)
                return memo;
        }
        return nullptr;
    }

    QString dureId() const { return m_members.dureId; }
    TestBackend& backend() const { return m_members.server->backend; }

    EmailAuthPage* authPage() const { return hana().window->findChild<EmailAuthPage*>(); }

    // The page of the signed-out window with key, once it shows.
    QWidget* shownPage(const QString& key) const
    {
        QWidget* page = nullptr;
        if (!eventually([&] { return (page = hana().window->findChild<QWidget*>(key)) && page->isVisible(); }))
            return nullptr;
        return page;
    }

    QLineEdit* field(const QString& key) const
    {
        auto* page = authPage();
        return page ? page->findChild<QLineEdit*>(key) : nullptr;
    }

    // The custom reminder sheet, opened from the composer's date sheet for tomorrow.
    QWidget* customReminderSheet()
    {
        QWidget* sheet = overlayFrom(inbox(), QStringLiteral("chooseDateButton"));
        auto* tomorrow = sheet ? sheet->findChild<QAbstractButton*>(QStringLiteral("quickDateTomorrow")) : nullptr;
        if (!tomorrow)
            return nullptr;
        tomorrow->click();
        const int layers = overlay()->layerCount();
        auto* custom = sheet->findChild<QAbstractButton*>(QStringLiteral("customReminder"));
        if (!custom || !custom->isEnabled())
            return nullptr;
        custom->click();
        if (!eventually([&] { return overlay()->layerCount() > layers; }))
            return nullptr;
        return overlay()->topContent();
    }

    // The open list of a drop-down choice, as a click on it opens it.
    static QAbstractItemView* openedList(QComboBox* box)
    {
        if (!box || !eventually([box] { return box->isVisible() && box->isEnabled() && box->count() > 0; }))
            return nullptr;
        box->showPopup();
        QAbstractItemView* list = box->view();
        if (!eventually([list] { return list->isVisible(); }))
            return nullptr;
        return list;
    }

    bool click(QWidget* screen, const QString& key) const
    {
        auto* button = screen ? screen->findChild<QAbstractButton*>(key) : nullptr;
        if (!button || !eventually([button] { return button->isVisible() && button->isEnabled(); }))
            return false;
        button->click();
        return true;
    }

    // The recovery code form after a reset was asked for Hana's address.
    QWidget* recoveryCodeForm()
    {
        QLineEdit* email = field(QStringLiteral("emailInput"));
        if (!email)
            return nullptr;
        email->setText(TwoMemberPrograms::kHanaEmail);
        if (!click(authPage(), QStringLiteral("passwordResetLink")))
            return nullptr;
        return shownPage(QStringLiteral("recoveryCodeInput")) ? authPage() : nullptr;
    }

    // The share page, as another application sharing a text with the program opens it.
    QWidget* sharePage()
    {
        const std::shared_ptr<ShareReceiverLog> shares = hana().shares;
        if (!eventually([&] { return bool(shares->handler); }))
            return nullptr;
        shares->handler(kSharedText);
        if (!eventually([&] { return bool(qobject_cast<ShareMemoPage*>(route())); }))
            return nullptr;
        return route();
    }

    // The calendar tab as a new user first sees it, with its one-time hint, which stays up for the
    // check as it does for four seconds.
    QWidget* calendarWithItsHint()
    {
        screens()->selectDestination(InboxTabs::calendar);
        MessageBarModel* bars = root()->messageBars();
        const QString hint = CalendarLongPressHint::text();
        if (!eventually([&] { return bars->current() && bars->current()->text == hint; }))
            return nullptr;
        bars->show(MessageBarEntry{hint, kHeldBarMs, QString(), nullptr}, MessageBarModel::Placement::replaceCurrent);
        return inbox();
    }

    QWidget* accountManagement()
    {
        screens()->showSettings();
        if (!eventually([&] { return bool(qobject_cast<SettingsPage*>(route())); }))
            return nullptr;
        return routeFrom(route(), QStringLiteral("accountManagementSetting"));
    }

    // The own memo's detail page with one checklist item added through its item action.
    QWidget* detailWithItem()
    {
        QWidget* page = openDetail(kOwnMemo);
        auto* open = page ? page->findChild<QAbstractButton*>(QStringLiteral("openMemoItemComposer")) : nullptr;
        if (!open)
            return nullptr;
        open->click();
        auto* input = page->findChild<QLineEdit*>(QStringLiteral("memoItemInput"));
        if (!input || !eventually([input] { return input->isVisible(); }))
            return nullptr;
        input->setFocus();
        input->insert(QStringLiteral("침낭 두 개 더 챙기기"));
        auto* add = page->findChild<QAbstractButton*>(QStringLiteral("addMemoItemButton"));
        if (!add)
            return nullptr;
        add->click();
        if (!eventually([&] {
                auto* shown = childStartingWith(page, QStringLiteral("memoDetailItemRow-"));
                return shown && shown->isVisible();
            }))
            return nullptr;
        return page;
    }

    // The first child of screen whose key starts with prefix.
    template <typename T = QWidget> static T* childStartingWith(QWidget* screen, const QString& prefix)
    {
        if (!screen)
            return nullptr;
        const QList<T*> found = screen->findChildren<T*>(QRegularExpression(QStringLiteral("^") + prefix));
        return found.isEmpty() ? nullptr : found.first();
    }

    QWidget* route() const { return navigator()->depth() > 1 ? navigator()->currentRoute() : nullptr; }

    QWidget* openDetail(const QString& content)
    {
        const MemoPtr memo = memoWith(content);
        if (!memo)
            return nullptr;
        startWithoutWaiting(screens()->showMemoDetails(memo), QStringLiteral("Opening the memo failed: "));
        if (!eventually([&] { return bool(qobject_cast<MemoDetailPage*>(route())); }))
            return nullptr;
        return route();
    }

    // Clicks the control with key on the shown screen and answers the sheet or dialog it opens.
    QWidget* overlayFrom(QWidget* screen, const QString& key)
    {
        if (!screen)
            return nullptr;
        auto* button = screen->findChild<QAbstractButton*>(key);
        if (!button)
            return nullptr;
        button->click();
        if (!eventually([&] { return bool(overlay()->topContent() && overlay()->topContent()->isVisible()); }))
            return nullptr;
        return overlay()->topContent();
    }

    // Taps the widget with key on the shown screen, a row that is no button, and answers the sheet
    // or dialog it opens.
    QWidget* overlayFromTap(QWidget* screen, const QString& key)
    {
        auto* target = screen ? screen->findChild<QWidget*>(key) : nullptr;
        if (!target || !eventually([target] { return target->isVisible(); }))
            return nullptr;
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(8, target->height() / 2));
        if (!eventually([&] { return bool(overlay()->topContent() && overlay()->topContent()->isVisible()); }))
            return nullptr;
        return overlay()->topContent();
    }

    // The edit form of the memo with content, on its detail page.
    QWidget* editForm(const QString& content)
    {
        QWidget* page = openDetail(content);
        return click(page, QStringLiteral("editMemoFromDetail")) ? page : nullptr;
    }

    QWidget* routeFrom(QWidget* screen, const QString& key)
    {
        if (!screen)
            return nullptr;
        auto* button = screen->findChild<QAbstractButton*>(key);
        if (!button)
            return nullptr;
        const int depth = navigator()->depth();
        button->click();
        if (!eventually([&] { return bool(navigator()->depth() > depth); }))
            return nullptr;
        return route();
    }

    // Back to the inbox tab with nothing over it.
    void returnToInbox()
    {
        while (overlay()->layerCount() > 0 && overlay()->dismissTop()) {
        }
        navigator()->popToFirst();
        if (screens())
            screens()->selectDestination(InboxTabs::inbox);
        QTRY_COMPARE_PATIENT(navigator()->depth(), 1);
        QTRY_COMPARE_PATIENT(overlay()->layerCount(), 0);
    }

    // A long text pasted into the inbox composer, as from another program.
    QWidget* inboxWithALongPaste()
    {
        auto* edit = inbox()->findChild<MemoComposerEdit*>(QStringLiteral("memoInput"));
        if (!edit || !eventually([edit] { return edit->isVisible(); }))
            return nullptr;
        edit->setFocus(Qt::OtherFocusReason);
        QGuiApplication::clipboard()->setText(kLongPaste);
        edit->paste();
        // The tab lays itself out again around the taller field; a field that stays cut is the
        // check's finding.
        eventually([edit] { return laidOutWhole(edit); });
        return inbox();
    }

    // Whether every parent of widget up to its window leaves it whole, scrolled content aside.
    static bool laidOutWhole(const QWidget* widget)
    {
        QRect area(QPoint(0, 0), widget->size());
        for (const QWidget* part = widget; part->parentWidget() && !part->isWindow(); part = part->parentWidget()) {
            const QWidget* parent = part->parentWidget();
            area.translate(part->pos());
            const auto* scroll = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
            if (scroll && scroll->viewport() == parent)
                return true;
            if (!parent->rect().contains(area))
                return false;
        }
        return true;
    }

    // Dure's photo memo reaches Hana's list, which is full, while its photo is still on its way:
    // the row drawn with the placeholder shows the photo once it arrives.
    QWidget* inboxWithALatePhoto()
    {
        for (int i = 1; i <= kFillerMemos; ++i)
            awaitTask(inbox()->controller()->addMemo(NewMemo{QStringLiteral("할 일 %1").arg(i), {}, {}, {}}));
        AppProgram& dure = *m_members.dure;
        // Once the service holds them, the photo memo comes after them and stays at the top: rows
        // that move as late orders arrive would carry it away from where the check looks.
        if (!eventually([&] { return dure.shows(QStringLiteral("할 일 %1").arg(kFillerMemos)); }))
            return nullptr;
        auto* dureCache = dynamic_cast<FileMemoAttachmentCache*>(dure.inbox()->config().attachmentCache);
        if (!dureCache)
            return nullptr;
        const QString staged = writePhoto(dureCache->photoFolders().stagingFolder, kLatePhotoTone);
        // The photo's download waits; its signing does not, so the row comes and is drawn first.
        backend().holdNext(QStringLiteral("/storage/v1/object/sign/"), 1, QByteArrayLiteral("GET"));
        const QList<MemoAttachmentDraft> photos{
            MemoAttachmentDraft{staged, QStringLiteral("late.png"), QStringLiteral("image/png")}};
        awaitTask(dure.inbox()->controller()->addMemo(NewMemo{kLatePhotoMemo, {}, {}, photos}));
        MemoPtr memo;
        if (!eventually([&] {
                return (memo = memoWith(kLatePhotoMemo)) && !memo->attachments().isEmpty() && backend().heldCount() > 0;
            }))
            return nullptr;
        // Scrolled to, as a person looks for it: in a low window the row is not in view at first.
        const QString key = QStringLiteral("memoPhoto-") + memo->attachments().first().id;
        if (!eventually([&] { return scrollInboxListTo(memo->id()) && inbox()->findChild<QWidget*>(key); }))
            return nullptr;
        QTest::qWait(50);
        backend().releaseHeld();
        // Drawn as the program leaves it: a photo that never shows is the check's finding.
        eventually([&] {
            auto* image = inbox()->findChild<MemoAttachmentImage*>(key);
            return image && image->isVisible() && image->hasImage();
        });
        scrollInboxListTo(memo->id());
        grounds.append(GroundProbe{key, QPoint(kProbeMiddle, kProbeMiddle), kLatePhotoTone});
        return inbox();
    }

    // Scrolls the inbox tab's list so that the memo's row is in view; false while the list does
    // not hold it.
    bool scrollInboxListTo(const QString& memoId) const
    {
        auto* scroll = inbox()->findChild<QScrollArea*>(QStringLiteral("memoListScroll"));
        auto* list = scroll ? scroll->findChild<MemoListView*>() : nullptr;
        if (!list)
            return false;
        const QList<MemoPtr>& memos = list->config().memos;
        const auto found =
            std::find_if(memos.cbegin(), memos.cend(), [&](const MemoPtr& each) { return each->id() == memoId; });
        if (found == memos.cend())
            return false;
        // The row's middle in the middle of the view, however low the view is.
        const QRect row = list->itemRect(int(found - memos.cbegin()));
        const QPoint middle = list->mapTo(scroll->widget(), row.center());
        scroll->ensureVisible(middle.x(), middle.y(), 0, qMax(0, scroll->viewport()->height() / 2 - 1));
        return true;
    }

    static QString writePhoto(const QString& folder, QRgb tone)
    {
        QDir().mkpath(folder);
        QImage image(QSize(120, 90), QImage::Format_RGB32);
        image.fill(tone);
        const QString path = folder + QStringLiteral("/late-photo.png");
        image.save(path);
        return path;
    }

    // Grounds that only the opened screen knows where to probe.
    QList<GroundProbe> grounds;

    QString stagePhoto(const QString& folder) const
    {
        QImage image(QSize(900, 600), QImage::Format_RGB32);
        image.fill(QColor(0x8e, 0xc5, 0xfc));
        QPainter painter(&image);
        painter.fillRect(QRect(0, 380, 900, 220), QColor(0x5b, 0x8c, 0x4a));
        painter.end();
        const QString path = folder + QStringLiteral("/viewer-photo.png");
        image.save(path);
        return path;
    }

private:
    TwoMemberPrograms& m_members;
};

QList<ScreenRow> screenRows()
{
    const QRgb pageGround = colors::kScreenBackground;
    const QRgb white = colors::kWhite;
    return {
        {QStringLiteral("inbox tab"),
         true,
         [](Scene& scene) -> QWidget* { return scene.inbox(); },
         {{QString(), QPoint(2, -90), pageGround}}},
        {QStringLiteral("calendar tab"),
         true,
         [](Scene& scene) -> QWidget* {
             scene.screens()->selectDestination(InboxTabs::calendar);
             return scene.inbox();
         },
         {}},
        {QStringLiteral("calendar list view"),
         true,
         [](Scene& scene) -> QWidget* {
             scene.screens()->selectDestination(InboxTabs::calendar);
             auto* list = scene.inbox()->findChild<QWidget*>(QStringLiteral("calendarListViewButton"));
             if (!list || !eventually([list] { return list->isVisible(); }))
                 return nullptr;
             QTest::mouseClick(list, Qt::LeftButton);
             auto* view = scene.inbox()->findChild<QWidget*>(QStringLiteral("calendarListScroll"));
             if (!view || !eventually([view] { return view->isVisible(); }))
                 return nullptr;
             return scene.inbox();
         },
         {}},
        {QStringLiteral("year-month picker"),
         true,
         [](Scene& scene) {
             scene.screens()->selectDestination(InboxTabs::calendar);
             return scene.overlayFrom(scene.inbox(), QStringLiteral("calendarMonthTitle"));
         },
         {{QString(), QPoint(24, 4), white}}},
        // Within the four seconds of the calendar's one-time hint: the sheet lies over the hint.
        {QStringLiteral("year-month picker over the calendar hint"),
         true,
         [](Scene& scene) {
             return scene.overlayFrom(scene.calendarWithItsHint(), QStringLiteral("calendarMonthTitle"));
         },
         {{QString(), QPoint(24, 4), white}}},
        // The hint over the tab: above the bottom navigation, so that the tabs stay in reach.
        {QStringLiteral("calendar tab with its hint"),
         true,
         [](Scene& scene) { return scene.calendarWithItsHint(); },
         {}},
        {QStringLiteral("done tab"),
         true,
         [](Scene& scene) -> QWidget* {
             scene.screens()->selectDestination(InboxTabs::done);
             return scene.inbox();
         },
         {}},
        {QStringLiteral("space tab"),
         true,
         [](Scene& scene) -> QWidget* {
             scene.screens()->selectDestination(InboxTabs::space);
             return scene.inbox();
         },
         {}},
        // The memo's text is page text: the page's ground shows right beside its first letters.
        {QStringLiteral("detail page of an own memo"),
         true,
         [](Scene& scene) { return scene.openDetail(kOwnMemo); },
         {{QStringLiteral("memoDetailContent"), QPoint(-1, kProbeMiddle), colors::kWindowBackground},
          {QStringLiteral("memoDetailContent"), QPoint(kProbeMiddle, -1), colors::kWindowBackground}}},
        {QStringLiteral("detail page of a member's memo"),
         true,
         [](Scene& scene) { return scene.openDetail(kPartnerMemo); },
         {{QStringLiteral("memoDetailContent"), QPoint(-1, kProbeMiddle), colors::kWindowBackground}}},
        {QStringLiteral("detail checklist with an item"),
         true,
         [](Scene& scene) { return scene.detailWithItem(); },
         {}},
        {QStringLiteral("item edit dialog"),
         true,
         [](Scene& scene) -> QWidget* {
             QWidget* page = scene.detailWithItem();
             auto* row = Scene::childStartingWith(page, QStringLiteral("memoDetailItemRow-"));
             if (!row)
                 return nullptr;
             const QString id = row->objectName().mid(QStringLiteral("memoDetailItemRow-").size());
             return scene.overlayFrom(page, QStringLiteral("editMemoItem-") + id);
         },
         {{QString(), QPoint(24, 4), white}}},
        {QStringLiteral("memo edit form"),
         true,
         [](Scene& scene) -> QWidget* {
             QWidget* page = scene.openDetail(kOwnMemo);
             auto* edit = page ? page->findChild<QAbstractButton*>(QStringLiteral("editMemoFromDetail")) : nullptr;
             if (!edit)
                 return nullptr;
             edit->click();
             return page;
         },
         {}},
        {QStringLiteral("delete confirmation"),
         true,
         [](Scene& scene) {
             return scene.overlayFrom(scene.openDetail(kOwnMemo), QStringLiteral("deleteMemoFromDetail"));
         },
         {{QString(), QPoint(24, 4), white}}},
        {QStringLiteral("report sheet"),
         true,
         [](Scene& scene) {
             return scene.overlayFrom(scene.openDetail(kPartnerMemo), QStringLiteral("reportMemoFromDetail"));
         },
         {{QString(), QPoint(24, 4), white}}},
        {QStringLiteral("photo viewer"),
         true,
         [](Scene& scene) -> QWidget* {
             const MemoPtr memo = scene.memoWith(kOwnMemo);
             // A photo already in the user's photo folder shows at once, as one taken on this computer.
             auto* cache = dynamic_cast<FileMemoAttachmentCache*>(scene.inbox()->config().attachmentCache);
             if (!cache || !QDir().mkpath(cache->userFolder()))
                 return nullptr;
             const QString path = scene.stagePhoto(cache->userFolder());
             const QList<MemoAttachment> photos{MemoAttachment{QStringLiteral("photo-1"), QStringLiteral("photo.png"),
                                                               QStringLiteral("image/png"), QString(), path,
                                                               std::nullopt}};
             auto* viewer = new MemoPhotoViewer(scene.screens()->services(), photos, memo->id(), 0);
             scene.navigator()->push(viewer);
             auto* image = viewer->findChild<MemoAttachmentImage*>(QStringLiteral("memoPhotoViewerImage-0"));
             if (!image || !eventually([image] { return image->hasImage(); }))
                 return nullptr;
             return viewer;
         },
         // Black all round the photo, the bar included.
         {{QString(), QPoint(2, 2), 0xFF000000},
          {QStringLiteral("memoPhotoViewerPages"), QPoint(2, 2), 0xFF000000},
          {QStringLiteral("memoPhotoViewerPages"), QPoint(-3, -3), 0xFF000000}}},
        {QStringLiteral("date sheet"),
         true,
         [](Scene& scene) { return scene.overlayFrom(scene.inbox(), QStringLiteral("chooseDateButton")); },
         {{QString(), QPoint(24, 4), white}}},
        {QStringLiteral("custom reminder sheet"),
         true,
         [](Scene& scene) { return scene.customReminderSheet(); },
         {{QString(), QPoint(24, 4), white}}},
        // A drop-down's open list shows a few whole rows with the chosen one in view.
        {QStringLiteral("minute list of the custom reminder sheet"),
         true,
         [](Scene& scene) -> QWidget* {
             QWidget* sheet = scene.customReminderSheet();
             return Scene::openedList(sheet ? sheet->findChild<QComboBox*>(QStringLiteral("customReminderMinute"))
                                            : nullptr);
         },
         {}},
        // The date sheet of the edit form, opened for a memo with a date: "날짜 없음" beside "선택".
        {QStringLiteral("date sheet of a dated memo"),
         true,
         [](Scene& scene) {
             return scene.overlayFromTap(scene.editForm(kOwnMemo), QStringLiteral("editMemoDateButton"));
         },
         {{QString(), QPoint(24, 4), white}}},
        // A reminder chosen in it: the reminder line shows its time and its clear button.
        {QStringLiteral("date sheet with a reminder"),
         true,
         [](Scene& scene) -> QWidget* {
             QWidget* sheet = scene.overlayFromTap(scene.editForm(kOwnMemo), QStringLiteral("editMemoDateButton"));
             if (!scene.click(sheet, QStringLiteral("sameDayMorningReminder")))
                 return nullptr;
             auto* clear = sheet->findChild<QWidget*>(QStringLiteral("clearReminder"));
             return clear && eventually([clear] { return clear->isVisible(); }) ? sheet : nullptr;
         },
         {{QString(), QPoint(24, 4), white}}},
        {QStringLiteral("date sheet of the share page"),
         true,
         [](Scene& scene) { return scene.overlayFromTap(scene.sharePage(), QStringLiteral("sharedMemoDateButton")); },
         {{QString(), QPoint(24, 4), white}}},
        {QStringLiteral("member actions sheet"),
         true,
         [](Scene& scene) -> QWidget* {
             scene.screens()->selectDestination(InboxTabs::space);
             return scene.overlayFrom(scene.inbox(), QStringLiteral("spaceMember-") + scene.dureId());
         },
         {{QString(), QPoint(24, 4), white}}},
        {QStringLiteral("invite code dialog"),
         true,
         [](Scene& scene) {
             scene.screens()->selectDestination(InboxTabs::space);
             return scene.overlayFrom(scene.inbox(), QStringLiteral("inviteMembersFromSpace"));
         },
         {{QString(), QPoint(24, 4), white}}},
        {QStringLiteral("edit profile page"),
         true,
         [](Scene& scene) { return scene.routeFrom(scene.accountManagement(), QStringLiteral("editProfileSetting")); },
         {}},
        {QStringLiteral("ownership transfer page"),
         true,
         [](Scene& scene) {
             return scene.routeFrom(scene.accountManagement(), QStringLiteral("deleteAccountSetting"));
         },
         {}},
        {QStringLiteral("delete-account dialog"),
         true,
         [](Scene& scene) -> QWidget* {
             QWidget* page = scene.routeFrom(scene.accountManagement(), QStringLiteral("deleteAccountSetting"));
             auto* successor = Scene::childStartingWith<QComboBox>(page, QStringLiteral("ownershipSuccessor-"));
             if (!successor || successor->count() == 0)
                 return nullptr;
             successor->setCurrentIndex(0);
             return scene.overlayFrom(page, QStringLiteral("confirmOwnershipTransfers"));
         },
         {{QString(), QPoint(24, 4), white}}},
        {QStringLiteral("successor list of the ownership transfer page"),
         true,
         [](Scene& scene) -> QWidget* {
             QWidget* page = scene.routeFrom(scene.accountManagement(), QStringLiteral("deleteAccountSetting"));
             return Scene::openedList(Scene::childStartingWith<QComboBox>(page, QStringLiteral("ownershipSuccessor-")));
         },
         {}},
        {QStringLiteral("space switcher"),
         true,
         [](Scene& scene) -> QWidget* {
             startWithoutWaiting(scene.screens()->showSpaceSwitcher(), QStringLiteral("The switcher failed: "));
             if (!eventually([&] { return bool(scene.overlay()->topContent()); }))
                 return nullptr;
             return scene.overlay()->topContent();
         },
         {}},
        // Names longer than a row are cut with "…", in the first rows and in those the refresh
        // brings while the menu is open.
        {QStringLiteral("space switcher with long names"),
         true,
         [](Scene& scene) -> QWidget* {
             for (const MemoSpaceDestination& space : scene.inbox()->config().space.destinations)
                 scene.backend().updateRow(QStringLiteral("spaces"), Json{{"id", space.spaceId.toStdString()}},
                                           Json{{"name", kLongSpaceName.toStdString()}});
             startWithoutWaiting(scene.screens()->showSpaceSwitcher(), QStringLiteral("The switcher failed: "));
             SpaceSwitcherMenu* menu = nullptr;
             const QString current = scene.inbox()->config().space.id.value_or(QString());
             if (!eventually([&] {
                     menu = qobject_cast<SpaceSwitcherMenu*>(scene.overlay()->topContent());
                     return menu && menu->shownValue(current).name == kLongSpaceName;
                 }))
                 return nullptr;
             return menu;
         },
         {}},
        {QStringLiteral("a photo that arrives late"),
         true,
         [](Scene& scene) { return scene.inboxWithALatePhoto(); },
         {}},
        // The composer takes its full height at once, then scrolls with the caret's line in view.
        {QStringLiteral("a long paste in the composer"),
         true,
         [](Scene& scene) { return scene.inboxWithALongPaste(); },
         {}},
        {QStringLiteral("share page"),
         true,
         [](Scene& scene) -> QWidget* {
             QWidget* page = scene.sharePage();
             // In a low window the body scrolls; the box is probed where a person scrolls it to.
             auto* box = page ? page->findChild<QWidget*>(QStringLiteral("sharedMemoTextBox")) : nullptr;
             for (QWidget* part = box; part; part = part->parentWidget()) {
                 if (auto* scroll = qobject_cast<QScrollArea*>(part)) {
                     scroll->ensureWidgetVisible(box, 0, 0);
                     break;
                 }
             }
             return page;
         },
         {{QString(), QPoint(2, 2), kShareStyle.ground},
          {QStringLiteral("sharedMemoTextBox"), QPoint(4, kProbeMiddle), kShareStyle.box}}},
        {QStringLiteral("space destination sheet"),
         true,
         [](Scene& scene) { return scene.overlayFrom(scene.sharePage(), QStringLiteral("sharedMemoSpaceButton")); },
         {{QString(), QPoint(24, 4), white}}},
        {QStringLiteral("settings page"),
         true,
         [](Scene& scene) -> QWidget* {
             scene.screens()->showSettings();
             if (!eventually([&] { return bool(qobject_cast<SettingsPage*>(scene.route())); }))
                 return nullptr;
             return scene.route();
         },
         {}},
        {QStringLiteral("account management page"),
         true,
         [](Scene& scene) -> QWidget* {
             scene.screens()->showSettings();
             if (!eventually([&] { return bool(qobject_cast<SettingsPage*>(scene.route())); }))
                 return nullptr;
             return scene.routeFrom(scene.route(), QStringLiteral("accountManagementSetting"));
         },
         {}},
        {QStringLiteral("blocked users page"),
         true,
         [](Scene& scene) -> QWidget* {
             scene.screens()->showSettings();
             if (!eventually([&] { return bool(qobject_cast<SettingsPage*>(scene.route())); }))
                 return nullptr;
             return scene.routeFrom(scene.route(), QStringLiteral("blockedUsersSetting"));
         },
         {}},
        {QStringLiteral("sign-in page"),
         false,
         [](Scene& scene) -> QWidget* { return scene.hana().window->findChild<EmailAuthPage*>(); },
         {{QString(), QPoint(2, 2), colors::kWindowBackground}}},
        {QStringLiteral("sign-up form"),
         false,
         [](Scene& scene) -> QWidget* {
             auto* page = scene.hana().window->findChild<EmailAuthPage*>();
             auto* tab = page ? page->findChild<QAbstractButton*>(QStringLiteral("signUpModeTab")) : nullptr;
             if (!tab)
                 return nullptr;
             tab->click();
             return page;
         },
         {}},
        {QStringLiteral("sign-up code form"),
         false,
         [](Scene& scene) -> QWidget* {
             EmailAuthPage* page = scene.authPage();
             if (!scene.click(page, QStringLiteral("signUpModeTab")))
                 return nullptr;
             const QList<std::pair<QString, QString>> entries{
                 {QStringLiteral("nameInput"), QStringLiteral("새내기")},
                 {QStringLiteral("emailInput"), QStringLiteral("newcomer@example.com")},
                 {QStringLiteral("passwordInput"), AppProgram::kPassword},
                 {QStringLiteral("passwordConfirmInput"), AppProgram::kPassword}};
             for (const auto& [key, text] : entries) {
                 QLineEdit* input = scene.field(key);
                 if (!input)
                     return nullptr;
                 input->setText(text);
             }
             if (!scene.click(page, QStringLiteral("signupTermsCheckbox")) ||
                 !scene.click(page, QStringLiteral("authSubmitButton")))
                 return nullptr;
             return scene.shownPage(QStringLiteral("signupCodeInput")) ? page : nullptr;
         },
         {}},
        {QStringLiteral("recovery code form"), false, [](Scene& scene) { return scene.recoveryCodeForm(); }, {}},
        {QStringLiteral("password recovery page"),
         false,
         [](Scene& scene) -> QWidget* {
             QWidget* form = scene.recoveryCodeForm();
             const std::optional<QString> code =
                 scene.backend().lastCode(TwoMemberPrograms::kHanaEmail, QStringLiteral("recovery"));
             QLineEdit* input = scene.field(QStringLiteral("recoveryCodeInput"));
             if (!form || !code || !input)
                 return nullptr;
             input->setText(*code);
             if (!scene.click(form, QStringLiteral("verifyRecoveryCodeButton")))
                 return nullptr;
             QWidget* button = scene.shownPage(QStringLiteral("updatePasswordButton"));
             QWidget* page = button ? button->parentWidget() : nullptr;
             while (page && !qobject_cast<PasswordRecoveryPage*>(page))
                 page = page->parentWidget();
             return page;
         },
         {}},
        {QStringLiteral("account recovery page"),
         false,
         [](Scene& scene) -> QWidget* {
             if (!scene.click(scene.authPage(), QStringLiteral("accountRecoveryLink")))
                 return nullptr;
             return scene.shownPage(QStringLiteral("accountRecoveryPage"));
         },
         {}},
        {QStringLiteral("loading page"),
         false,
         [](Scene& scene) {
             // Every read of the spaces waits, also a refresh when the window comes to the front.
             scene.backend().holdNext(QStringLiteral("/rest/v1/space_members"), kEveryReadOfTheRow);
             scene.hana().signIn(TwoMemberPrograms::kHanaEmail);
             return scene.shownPage(QStringLiteral("orselBimLoadingPage"));
         },
         {{QString(), QPoint(2, 2), colors::kWindowBackground}}},
        {QStringLiteral("space-load error page"),
         false,
         [](Scene& scene) {
             // Every read fails: the membership stream that starts after the first failure reads the
             // members too, and its answer would load the spaces and take the error page away.
             scene.backend().failNext(QStringLiteral("/rest/v1/space_members"), kEveryReadOfTheRow, 500,
                                      Json{{"message", "the database is resting"}});
             scene.hana().signIn(TwoMemberPrograms::kHanaEmail);
             return scene.shownPage(QStringLiteral("spaceLoadError"));
         },
         {}},
    };
}

}  // namespace

class TestScreensAsDrawn : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void screenShowsItsTextsWholeAndItsGrounds_data();
    void screenShowsItsTextsWholeAndItsGrounds();
    void newcomerPagesShowTheirTextsWhole_data();
    void newcomerPagesShowTheirTextsWhole();

private:
    std::unique_ptr<TwoMemberPrograms> m_f;
};

void TestScreensAsDrawn::initTestCase()
{
    // As the application entry does before it builds the window.
    applyAppTheme(*qApp, buildAppTheme());
    // A steady caret, so that saved screens compare equal from one run to the next.
    if (qEnvironmentVariableIsSet("ORSEL_DRAWN_SCREENS_DIR"))
        QApplication::setCursorFlashTime(0);
}

void TestScreensAsDrawn::init()
{
    m_f = std::make_unique<TwoMemberPrograms>();
}

void TestScreensAsDrawn::cleanup()
{
    // A request a row held to keep its screen up is answered, so that the programs can quit; and
    // no later one is held (a read that came after the release would wait until it timed out).
    m_f->server->backend.clearFaults();
    m_f->server->backend.releaseHeld();
    m_f->quitBoth();
    m_f.reset();
}

void TestScreensAsDrawn::screenShowsItsTextsWholeAndItsGrounds_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QSize>("window");
    const QList<ScreenRow> rows = screenRows();
    int index = 0;
    for (int i = 0; i < rows.size(); ++i) {
        for (const QSize size : {kUsualWindow, kSmallestWindow}) {
            if (inTestShard(index++))
                QTest::addRow("%s at %dx%d", qPrintable(rows.at(i).name), size.width(), size.height()) << i << size;
        }
    }
}

void TestScreensAsDrawn::screenShowsItsTextsWholeAndItsGrounds()
{
    QFETCH(int, row);
    QFETCH(QSize, window);
    const ScreenRow screen = screenRows().at(row);
    AppProgram& hana = *m_f->hana;
    if (screen.signedIn) {
        m_f->startBoth();
        awaitTask(m_f->hana->inbox()->controller()->addMemo(NewMemo{kOwnMemo, DateTime::local(2026, 12, 25), {}, {}}));
        awaitTask(m_f->dure->inbox()->controller()->addMemo(NewMemo{kPartnerMemo, {}, {}, {}}));
        QTRY_VERIFY_PATIENT(hana.shows(kPartnerMemo) && hana.shows(kOwnMemo));
    } else {
        hana.start();
        QTRY_VERIFY_PATIENT(hana.window->findChild<EmailAuthPage*>());
    }
    hana.window->resize(window);
    QVERIFY(QTest::qWaitForWindowExposed(hana.window.get()));
    QTRY_COMPARE(hana.window->size(), window);

    Scene scene(*m_f);
    QPointer<QWidget> shown = screen.open(scene);
    QVERIFY2(shown, "the screen did not open");
    // Laid out, polished with its style sheet and painted once.
    QTRY_VERIFY(shown->isVisible());
    QTest::qWait(50);
    QCoreApplication::processEvents();

    QStringList findings =
        clippedTexts(shown) + overlappingTexts(shown) + cutButtons(shown) + coveredControls(shown) +
        wrongGrounds(shown, hana.window.get(), screen.grounds + scene.grounds) + windowFrameFindings(hana.window.get());
    // An open list is a window of its own above the program's.
    auto* list = qobject_cast<QAbstractItemView*>(shown.data());
    if (list)
        findings += listRowFindings(list, kChoiceBoxStyle.ground);
    // A sheet, dialog or menu opened in a window with room for it shows its controls whole: a
    // person does not scroll to find them. Only a low window may leave some to scrolling.
    if (window == kUsualWindow && shown == scene.overlay()->topContent())
        findings += buttonsScrolledOutOfSight(shown);
    saveForComparison(hana.window.get(), QString::fromUtf8(QTest::currentDataTag()));
    if (list)
        saveForComparison(list->window(), QString::fromUtf8(QTest::currentDataTag()) + QStringLiteral(" (list)"));
    QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QStringLiteral("\n"))));
    if (auto* box = list ? qobject_cast<QComboBox*>(list->window()->parentWidget()) : nullptr)
        box->hidePopup();
    if (screen.signedIn)
        scene.returnToInbox();
}

void TestScreensAsDrawn::newcomerPagesShowTheirTextsWhole_data()
{
    QTest::addColumn<QSize>("window");
    if (inTestShard(0))
        QTest::newRow("420x720") << kUsualWindow;
    if (inTestShard(1))
        QTest::newRow("360x250") << kSmallestWindow;
}

void TestScreensAsDrawn::newcomerPagesShowTheirTextsWhole()
{
    // A user who has not accepted the terms and has no space yet meets the terms page, then the
    // space setup page.
    if (noRowInThisShard())
        QSKIP("Both windows of this check run in other shards.");
    QFETCH(QSize, window);
    const QString email = QStringLiteral("newcomer@example.com");
    m_f->server->backend.createUser(email, AppProgram::kPassword, Json{{"full_name", "새내기"}});
    AppProgram& program = *m_f->hana;
    program.start();
    program.window->resize(window);
    QVERIFY(QTest::qWaitForWindowExposed(program.window.get()));
    program.signIn(email);
    const auto check = [&program](const QString& key) {
        QPointer<QWidget> page;
        QTRY_VERIFY_PATIENT((page = program.window->findChild<QWidget*>(key)) && page->isVisible());
        QTest::qWait(50);
        const QStringList findings =
            clippedTexts(page) + overlappingTexts(page) + cutButtons(page) + coveredControls(page) +
            wrongGrounds(page, program.window.get(), {{QString(), QPoint(2, -2), colors::kWindowBackground}}) +
            windowFrameFindings(program.window.get());
        saveForComparison(program.window.get(), key + QLatin1Char('_') + QString::fromUtf8(QTest::currentDataTag()));
        QVERIFY2(findings.isEmpty(), qPrintable(key + QStringLiteral(":\n") + findings.join(QStringLiteral("\n"))));
    };
    check(QStringLiteral("termsAcceptancePage"));
    if (QTest::currentTestFailed())
        return;
    auto* terms = program.window->findChild<QWidget*>(QStringLiteral("termsAcceptancePage"));
    terms->findChild<QAbstractButton*>(QStringLiteral("acceptTermsCheckbox"))->click();
    terms->findChild<QAbstractButton*>(QStringLiteral("acceptTermsButton"))->click();
    // The user's own space opens first; the setup page is where another space is made or joined.
    QTRY_VERIFY_PATIENT(program.inbox());
    program.inbox()->config().space.onAddSpace();
    check(QStringLiteral("spaceSetupPage"));
}

QTEST_MAIN(TestScreensAsDrawn)
#include "tst_screens_as_drawn.moc"
