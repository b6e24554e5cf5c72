/*
 * Shows real MemoListView widgets in windows and checks row heights, which rows are built, how
 * rows are reused while scrolling, and dragging. ListFixture puts a few rows in a tall plain
 * column, where spare height could stretch them; ScrollFixture puts many rows in a scroll area 500
 * pixels high, where only some of them are built. Both hand over the config before the window is
 * shown. Layout, focus and row building may need events to run, so many checks poll before they
 * read a row or its geometry.
 */
#include "features/memos/memo_fixtures.h"
#include "features/memos/application/memo_attachment_cache.h"
#include "features/memos/domain/memo_attachment_storage_path.h"
#include "features/memos/presentation/inbox/memo_done_tab.h"
#include "features/memos/presentation/list/memo_list_view.h"
#include "features/memos/presentation/page/memo_composer_flow.h"
#include "features/memos/presentation/page/memo_inbox_page_state.h"
#include "features/memos/presentation/page/memo_inbox_selection.h"
#include "features/memos/presentation/page/memo_seen_reporter.h"
#include "features/memos/presentation/row/memo_row.h"
#include "features/memos/presentation/shared/memo_attachment_image.h"
#include "features/memos/presentation/shared/memo_link_text.h"
#include "memo_screen_services_fixture.h"
#include "screens_fake_memo_store.h"
#include "shown_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

using namespace orsel;
using namespace orsel::test;

namespace {

// The sizes of the rows as the screens' description gives them.
constexpr qreal kHeadlineSize = 15;
// Times the font size of 15 this makes 19.5 a line. The product is rounded up once for the whole
// headline: 20 for one line, 39 for two, not 40.
constexpr qreal kHeadlineLineHeight = 1.3;
constexpr int kPadding = 9;
constexpr int kCompactPadding = 5;
constexpr int kHeadlineGap = 4;
// Replaces the text's height in the sum as soon as a memo has a photo, whether it has one or
// three: such a row is 2 * 9 + 66 = 84 high.
constexpr int kPhotoBlock = 66;

// The photo ids are the memo id with a running number, so "m" with three photos has m0, m1 and m2.
// Their storage paths are empty.
MemoPtr memo(const QString& id, const QString& content, int photos = 0, const QString& author = QStringLiteral("아내"))
{
    MemoFields fields = openMemoFields(id);
    fields.content = content;
    fields.authorName = author;
    for (int i = 0; i < photos; ++i)
        fields.attachments.append(
            MemoAttachment{id + QString::number(i), "p.jpg", "image/jpeg", "", std::nullopt, std::nullopt});
    return Memo::create(std::move(fields));
}

// The rows read the time of the page they are shown in.
MemoScreenServicesPtr fixtureServices()
{
    // The fixed clock keeps the time texts in the rows independent of when the test runs.
    return test::memoScreenServices([] { return fixtureTime(600); });
}

// A list in a column far taller than its rows, as in a tab with few memos.
struct ListFixture {
    QWidget window;
    // Created without a parent; the layout gives it to the window, which then deletes it.
    MemoListView* list = new MemoListView(fixtureServices());

    explicit ListFixture(QList<MemoPtr> memos, bool compactRows = false, int width = 420)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(list);
        MemoListConfig config;
        config.memos = std::move(memos);
        config.currentUserId = QStringLiteral("me");
        config.compactRows = compactRows;
        list->setConfig(std::move(config));
        window.resize(width, 700);
        window.show();
    }
};

// The number in an id is also the memo's position, which storeChangeKeepsRowsAndScroll relies on.
// Every seventh memo, from m0 on, has a photo, so the rows differ in height and a position cannot
// be found by multiplying one height.
QList<MemoPtr> manyMemos(int count)
{
    QList<MemoPtr> memos;
    for (int i = 0; i < count; ++i)
        memos.append(memo(QStringLiteral("m%1").arg(i), QStringLiteral("메모 %1 🛒").arg(i), i % 7 == 0 ? 1 : 0));
    return memos;
}

// A list under a heading in a scroll area, as the tabs hold it.
struct ScrollFixture {
    QWidget window;
    QScrollArea* scroll = new QScrollArea;
    MemoListView* list = nullptr;
    // The requested moves are only recorded. The config stays as it was, so after a drag the memos
    // are still in their first order.
    QList<std::pair<int, int>> reorders;

    explicit ScrollFixture(QList<MemoPtr> memos, bool reorderable = false,
                           MemoScreenServicesPtr services = fixtureServices())
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);
        // Lets the content follow the width of the viewport and grow to the height its layout asks
        // for, which gives the scroll bar its range.
        scroll->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        // Stands for the heading. The list starts 40 pixels below the top of the content, so a
        // scroll value is not a position in the list.
        column->addSpacing(40);
        list = new MemoListView(std::move(services), content);
        column->addWidget(list);
        column->addStretch(1);
        scroll->setWidget(content);
        MemoListConfig config;
        config.memos = std::move(memos);
        config.currentUserId = QStringLiteral("me");
        config.reorderable = reorderable;
        list->setConfig(std::move(config));
        QObject::connect(list, &MemoListView::reorderRequested, [this](int from, int to) {
            reorders.append({from, to});
        });
        window.resize(420, 500);
        window.show();
    }

    [[nodiscard]] QScrollBar* bar() const { return scroll->verticalScrollBar(); }
    // Takes the position in list coordinates and maps it to the target, so a drag can be described
    // by rows even where it leaves the handle. The event is delivered directly, without a search
    // for the widget under the pointer, and has been handled when the call returns.
    void mouse(QWidget* target, QEvent::Type type, QPoint inList) const
    {
        const QPointF global = list->mapToGlobal(QPointF(inList));
        // The held buttons of a release no longer include the one let go, hence NoButton there.
        QMouseEvent event(type, target->mapFromGlobal(global), global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &event);
    }
};

// The photo cache of one space whose files are found only for the memo each belongs to.
class OwnPhotosCache final : public MemoAttachmentCache {
public:
    QHash<QString, QString> files;  // storage path -> file

    // Being parameters by value, the attachment and the owner are kept in the coroutine's frame
    // and do not depend on the caller's objects.
    QCoro::Task<std::optional<QString>> resolve(MemoAttachment attachment, MemoStoragePathOwner owner) override
    {
        co_return findSync(attachment, owner);
    }
    std::optional<QString> findSync(const MemoAttachment& attachment, const MemoStoragePathOwner& owner) override
    {
        // A known path is not enough: it must also belong to the memo that asks. A row that looked
        // up its new photo under its previous memo would get nothing and fail the photo test.
        if (!isStoragePathOfMemo(attachment.storagePath, owner) || !files.contains(attachment.storagePath))
            return std::nullopt;
        return files.value(attachment.storagePath);
    }
    // Finds nothing, so a picture can reach a row only through the lookup that checks the owner.
    std::optional<QString> localFileOf(const MemoAttachment&) const override { return std::nullopt; }
};

}  // namespace

class TestMemoListView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowHeightsFollowTheLineHeights_data();
    void rowHeightsFollowTheLineHeights();
    void singleDoneRowKeepsItsHeight();
    void authorNameIsPlainText();
    void onlyRowsOnScreenAreBuilt();
    void builtRowsTakeTheSpaceTheListGaveThem_data();
    void builtRowsTakeTheSpaceTheListGaveThem();
    void storeChangeKeepsRowsAndScroll();
    void rowHandedToAnotherMemoShowsItsPhoto_data();
    void rowHandedToAnotherMemoShowsItsPhoto();
    void dragReordersAndKeepsTheDraggedRow();
};

void TestMemoListView::rowHeightsFollowTheLineHeights_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("photos");
    QTest::addColumn<bool>("compactRows");
    QTest::addColumn<int>("lines");
    // This text has to show two lines both across the full row and beside a photo, where less
    // width is left for it.
    const QString longText = QStringLiteral("두 줄이 넘어가는 아주 긴 메모 내용을 써서 두 번째 줄이 잘리지 않고 "
                                            "그대로 보이는지 확인합니다 🛒 그리고 더 씁니다");
    QTest::newRow("one line") << QStringLiteral("장보기 🛒") << 0 << false << 1;
    QTest::newRow("two lines") << longText << 0 << false << 2;
    QTest::newRow("compact rows") << QStringLiteral("장보기") << 0 << true << 1;
    QTest::newRow("two lines beside a photo") << longText << 1 << false << 2;
    QTest::newRow("one line beside three photos") << QStringLiteral("사진") << 3 << false << 1;
}

void TestMemoListView::rowHeightsFollowTheLineHeights()
{
    QFETCH(QString, content);
    QFETCH(int, photos);
    QFETCH(bool, compactRows);
    QFETCH(int, lines);
    // Two rows leave much of the window's 700 pixels free, so a row that took a share of the spare
    // height would fail the exact height check.
    ListFixture f({memo("m", content, photos), memo("other", QStringLiteral("다음"))}, compactRows);
    MemoRow* row = f.list->rowFor("m");
    QVERIFY(row);
    auto* headline = row->findChild<MemoLinkText*>("memoHeadline-m");
    QWidget* metadata = row->findChild<QWidget*>("memoMetadata-m");
    // The number of lines depends on the width, so this waits for the layout before the heights
    // are read.
    QTRY_COMPARE(headline->visibleLineCount(), lines);

    // A line is the factor times the font size; the whole headline shows above the metadata.
    QCOMPARE(headline->height(), static_cast<int>(std::ceil(lines * kHeadlineSize * kHeadlineLineHeight)));
    const QRect headlineArea(headline->mapTo(row, QPoint(0, 0)), headline->size());
    const QRect metadataArea(metadata->mapTo(row, QPoint(0, 0)), metadata->size());
    // bottom() is the last pixel row inside the headline. With a headline at 9 that is 20 high it
    // is 28, so the metadata may start at 32 at the earliest.
    QVERIFY2(metadataArea.top() >= headlineArea.bottom() + kHeadlineGap,
             qPrintable(QStringLiteral("%1 %2").arg(metadataArea.top()).arg(headlineArea.bottom())));
    const int padding = compactRows ? kCompactPadding : kPadding;
    const int block = photos > 0 ? kPhotoBlock : headline->height() + kHeadlineGap + metadata->height();
    QCOMPARE(row->height(), 2 * padding + block);
    // In a photo row 84 high with a padding of 9, the last pixel row of the metadata is 74 at
    // most.
    QVERIFY(metadataArea.bottom() < row->height() - padding);
}

void TestMemoListView::singleDoneRowKeepsItsHeight()
{
    MemoFields fields = openMemoFields("done");
    fields.doneAt = fixtureTime(60);
    // The store and the objects built on it are declared before the window, so they are destroyed
    // after it and outlive the tab that is given them.
    ScreensFakeMemoStore store({Memo::create(fields)});
    MemoInboxPageState state(store, {});
    MemoInboxSelection selection(store, state, {});
    MemoComposerFlow composerFlow(store, state, {});
    MemoSeenReporter seenReporter({&store, &state.inboxSession(), {}, {}, {}});
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* tab = new MemoDoneTab(
        MemoInboxTabContext{fixtureServices(), state, store, selection, composerFlow, seenReporter, {}});
    layout->addWidget(tab);
    tab->refresh();
    window.resize(420, 640);
    window.show();
    MemoRow* row = tab->list()->rowFor("done");
    QVERIFY(row);
    QTRY_VERIFY(row->isVisible());
    QCOMPARE(row->height(), row->sizeHint().height());
    // One row in a window 640 high would be far taller than 80 if it were stretched to fill the
    // tab.
    QVERIFY2(row->height() < 80, qPrintable(QString::number(row->height())));

    // The list shrinks with its rows when one goes, instead of stretching the others.
    ListFixture f({memo("a", "하나"), memo("b", "둘"), memo("c", "셋")});
    QTRY_VERIFY(f.list->rowFor("a")->isVisible());
    const int height = f.list->rowFor("a")->height();
    MemoListConfig fewer = f.list->config();
    fewer.memos.removeLast();
    fewer.memos.removeLast();
    f.list->setConfig(fewer);
    // A fixed wait, because the height is already right before the new layout runs, and a polling
    // check would pass at once without testing anything.
    QTest::qWait(20);
    QCOMPARE(f.list->rowFor("a")->height(), height);
}

void TestMemoListView::authorNameIsPlainText()
{
    // The name is markup on purpose: read as rich text, its tags would vanish from the label and
    // the comparison of the prefix would fail.
    ListFixture f({memo("m", QStringLiteral("내용"), 0, QStringLiteral("<b>x</b>"))});
    auto* author = f.list->rowFor("m")->findChild<QLabel*>("memoAuthorTime-m");
    QVERIFY(author);
    QVERIFY2(shownText(author).startsWith(QStringLiteral("<b>x</b> · ")), qPrintable(shownText(author)));
}

void TestMemoListView::onlyRowsOnScreenAreBuilt()
{
    ScrollFixture f(manyMemos(300));
    QTRY_VERIFY(!f.list->builtMemoIds().isEmpty());
    const QStringList shown = f.list->builtMemoIds();
    QCOMPARE(shown.first(), QStringLiteral("m0"));
    QVERIFY2(shown.size() < 12, qPrintable(shown.join(' ')));
    // The list is as high as all its rows, built or not.
    const QRect last = f.list->itemRect(299);
    QCOMPARE(f.list->height(), last.bottom() + 1);
    // 300 rows of more than 40 pixels need over 12000, which a list counting only its dozen built
    // rows could not reach.
    QVERIFY(f.bar()->maximum() > 300 * 40);
    // The focus rests in the first row as the list scrolls away from it: that row stays built, so
    // the focus stays where it was and the list where it was scrolled to.
    auto* focused = f.list->rowFor("m0")->findChild<QAbstractButton*>();
    QVERIFY(focused);
    // A widget becomes the application's focus widget only in an active window, and activation may
    // take a while, so the focus is polled for below.
    f.window.activateWindow();
    focused->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), focused);
    f.bar()->setValue(f.bar()->maximum());
    QTRY_VERIFY(f.list->rowFor("m299"));
    QVERIFY(f.list->rowFor("m0") && f.list->rowFor("m0")->isAncestorOf(focused));
    QCOMPARE(QApplication::focusWidget(), focused);
    QCOMPARE(f.bar()->value(), f.bar()->maximum());

    // Without the focus it goes with the next move.
    focused->clearFocus();
    // One step off the maximum, because setting the value the bar already has would signal no
    // change and the list would have no move to react to.
    f.bar()->setValue(f.bar()->maximum() - 1);
    QTRY_VERIFY(!f.list->rowFor("m0"));
    // Rows that left keep no keys behind them.
    QVERIFY(!f.window.findChild<QWidget*>("memoListItem-m0"));
    QVERIFY(!f.window.findChild<QWidget*>("active-m0"));
    QVERIFY(!f.window.findChild<QWidget*>("memoContent-m0"));
    QVERIFY(f.window.findChild<QWidget*>("memoContent-m299")->isVisible());
    QVERIFY(f.list->builtMemoIds().size() < 12);
    const QRect item = f.list->findChild<QWidget*>("memoListItem-m299")->geometry();
    // The rectangle in last was read before this row was built. Finding the same place and height
    // now shows that building a row shifts nothing.
    QCOMPARE(item.height(), last.height());
    QCOMPARE(item.top(), last.top());

    f.bar()->setValue(0);
    QTRY_VERIFY(f.list->rowFor("m0"));
    // m0 was built again after the others, yet it comes first: the ids follow the order of the
    // memos, not the order of building.
    QCOMPARE(f.list->builtMemoIds().first(), QStringLiteral("m0"));
}

void TestMemoListView::builtRowsTakeTheSpaceTheListGaveThem_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("wide") << 520;
    QTest::newRow("window") << 420;
    QTest::newRow("narrow") << 260;
}

void TestMemoListView::builtRowsTakeTheSpaceTheListGaveThem()
{
    QFETCH(int, width);
    QList<MemoPtr> memos;
    // Texts whose size is hard to foresee: symbols and digits, kerned letter pairs, joined emoji
    // and a flag, no text at all, forced line breaks, and a link. The space set aside for each
    // must match what the built row needs.
    const QStringList contents{QStringLiteral("장보기 목록 12 — 우유, 달걀, 두부 🛒"),
                               QStringLiteral("AVAWAY To Ty LT VA Wa Yo AVAWAY To Ty LT VA Wa Yo"),
                               QStringLiteral("👨‍👩‍👧‍👦 가족 여행 준비물 챙기기 🇰🇷"),
                               QString(),
                               QStringLiteral("첫 줄\n둘째 줄\n셋째 줄"),
                               QStringLiteral("확인 https://example.com/list?id=1 부탁해요 그리고 조금 더 길게")};
    for (int i = 0; i < contents.size(); ++i) {
        MemoFields fields = openMemoFields(QStringLiteral("c%1").arg(i));
        fields.content = contents.at(i);
        fields.dueOn = DateTime::local(2026, 3, 6);
        fields.remindAt = fixtureTime(60);
        // The odd memos c1, c3 and c5 get a photo, so the memo without text is one of those that
        // have one.
        if (i % 2)
            fields.attachments.append(MemoAttachment{"p", "p.jpg", "image/jpeg", "", std::nullopt, std::nullopt});
        memos.append(Memo::create(std::move(fields)));
    }
    ListFixture f(memos, false, width);
    // All six rows must be built before the loop, which uses the result of rowFor without checking
    // it.
    QTRY_COMPARE(f.list->builtMemoIds().size(), contents.size());
    int top = 0;
    for (int i = 0; i < contents.size(); ++i) {
        const QString id = QStringLiteral("c%1").arg(i);
        MemoRow* row = f.list->rowFor(id);
        const QRect item = f.list->itemRect(i);
        QCOMPARE(item.top(), top);
        QCOMPARE(row->height(), item.height());
        // bottom() is the last pixel row of the item, so adding 2 leaves a gap of one pixel: an
        // item at 0 that is 84 high ends at 83 and the next starts at 85.
        top = item.bottom() + 2;
        // Nothing of the row reaches past it: the headline shows all its lines, the metadata
        // all its pieces.
        auto* headline = row->findChild<MemoLinkText*>("memoHeadline-" + id);
        QCOMPARE(headline->height(), headline->heightForWidth(headline->width()));
        auto* metadata = row->findChild<QWidget*>("memoMetadata-" + id);
        const QRect metadataArea(metadata->mapTo(row, QPoint(0, 0)), metadata->size());
        QVERIFY(metadataArea.bottom() < row->height());
        QVERIFY(metadataArea.top() > headline->mapTo(row, QPoint(0, 0)).y() + headline->height());
        // Only direct children, because their geometry is relative to the metadata widget; that of
        // deeper ones is relative to another parent.
        for (QWidget* piece : metadata->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!piece->isHidden())
                QVERIFY(QRect(QPoint(0, 0), metadata->size()).contains(piece->geometry()));
        }
    }
}

void TestMemoListView::storeChangeKeepsRowsAndScroll()
{
    ScrollFixture f(manyMemos(100));
    // A scroll bar clamps the value to its range, so the full height of the list must already
    // count here, before any wait.
    f.bar()->setValue(1500);
    QTRY_VERIFY(!f.list->builtMemoIds().isEmpty());
    const QStringList shown = f.list->builtMemoIds();
    QList<MemoRow*> rows;
    for (const QString& id : shown)
        rows.append(f.list->rowFor(id));

    MemoListConfig changed = f.list->config();
    // A memo in the middle of the screen gets a new record.
    const int index = shown.first().mid(1).toInt() + int(shown.size() / 2);
    MemoFields fields = changed.memos.at(index)->fields();
    fields.content = QStringLiteral("고친 메모");
    // A new object with the same id, since only the content of the copied fields differs. The list
    // has to recognise the memo by its id and refresh the row it has.
    changed.memos[index] = Memo::create(std::move(fields));
    f.list->setConfig(changed);

    QCOMPARE(f.bar()->value(), 1500);
    QCOMPARE(f.list->builtMemoIds(), shown);
    // Compares pointers: the very same widgets must still serve the same memos, including the
    // changed one.
    for (int i = 0; i < shown.size(); ++i)
        QCOMPARE(f.list->rowFor(shown.at(i)), rows.at(i));
    auto* headline = f.list->rowFor(changed.memos.at(index)->id())->findChild<MemoLinkText*>();
    QCOMPARE(headline->text(), QStringLiteral("고친 메모"));
}

void TestMemoListView::rowHandedToAnotherMemoShowsItsPhoto_data()
{
    QTest::addColumn<bool>("everyMemoHasAPhoto");
    // The row coming into view had no thumbnail yet: it makes one while it is on screen.
    QTest::newRow("first photo of the row") << false;
    // The row showed another memo's photo: the new one is looked up for its own memo.
    QTest::newRow("photo of another memo") << true;
}

// Scrolling hands the rows that leave the view to the memos that come into it; each shows its
// own photo from the cache, at once.
void TestMemoListView::rowHandedToAnotherMemoShowsItsPhoto()
{
    QFETCH(bool, everyMemoHasAPhoto);
    QTemporaryDir folder;
    // The services hold a plain pointer to the cache, so it is declared before the fixture and
    // outlives the list; the folder with the files does too.
    OwnPhotosCache cache;
    QList<MemoPtr> memos;
    constexpr int kCount = 40;
    for (int i = 0; i < kCount; ++i) {
        const QString id = QStringLiteral("m%1").arg(i);
        MemoFields fields = openMemoFields(id);
        fields.content = QStringLiteral("메모 %1 📷").arg(i);
        // In the first case only m39 has a photo, so the row it takes over has not shown one
        // before.
        if (everyMemoHasAPhoto || i == kCount - 1) {
            const QString storagePath = QStringLiteral("space/%1/p%2.png").arg(id).arg(i);
            QImage picture(64, 64, QImage::Format_RGB32);
            // Steps of 9 degrees give the 40 pictures hues from 0 to 351, no two alike.
            picture.fill(QColor::fromHsv(i * 9 % 360, 200, 200));
            const QString file = folder.filePath(QStringLiteral("%1.png").arg(id));
            QVERIFY(picture.save(file));
            cache.files.insert(storagePath, file);
            fields.attachments = {MemoAttachment{QStringLiteral("p%1").arg(i), QStringLiteral("p.png"),
                                                 QStringLiteral("image/png"), storagePath, std::nullopt, std::nullopt}};
        }
        memos.append(Memo::create(std::move(fields)));
    }
    auto services = test::memoScreenServices([] { return fixtureTime(600); });
    services->attachmentCache = &cache;
    services->spaceId = QStringLiteral("space");
    ScrollFixture f(memos, false, services);
    QTRY_VERIFY(f.list->rowFor("m0"));
    // Waits until a photo is really on screen, so that the scroll below hands over rows that have
    // shown another memo's picture.
    if (everyMemoHasAPhoto)
        QTRY_VERIFY(f.list->rowFor("m0")->findChild<MemoAttachmentImage*>()->hasImage());

    f.bar()->setValue(f.bar()->maximum());
    const QString last = QStringLiteral("m%1").arg(kCount - 1);
    QTRY_VERIFY(f.list->rowFor(last));
    auto* image =
        f.list->rowFor(last)->findChild<MemoAttachmentImage*>(QStringLiteral("memoPhoto-p%1").arg(kCount - 1));
    QVERIFY(image);
    // Never the picture of the memo the row showed before.
    const QString file = cache.files.value(QStringLiteral("space/%1/p%2.png").arg(last).arg(kCount - 1));
    // An empty source is accepted while the lookup is still under way; the file of another memo is
    // not, even for a moment.
    QVERIFY(image->shownSource().isEmpty() || image->shownSource() == file);
    QTRY_VERIFY(image->isVisible() && image->hasImage());
    QCOMPARE(image->shownSource(), file);
}

void TestMemoListView::dragReordersAndKeepsTheDraggedRow()
{
    ScrollFixture f(manyMemos(60), true);
    QTRY_VERIFY(f.list->rowFor("m0"));
    QWidget* handle = f.list->findChild<QWidget*>("memoDragHandle-m0");
    QVERIFY(handle && handle->isVisible());
    const QPoint start = f.list->itemRect(0).center();
    f.mouse(handle, QEvent::MouseButtonPress, start);
    // Two pixels past the middle of the third row, so the drop falls on index 2.
    f.mouse(handle, QEvent::MouseMove, f.list->itemRect(2).center() + QPoint(0, 2));
    f.mouse(handle, QEvent::MouseButtonRelease, f.list->itemRect(2).center() + QPoint(0, 2));
    QCOMPARE(f.reorders, (QList<std::pair<int, int>>{{0, 2}}));

    // Held near the bottom edge the list scrolls on; the dragged row stays until it is let go.
    f.mouse(handle, QEvent::MouseButtonPress, start);
    const int bottom = f.scroll->viewport()->height() - 5;
    // The position is worked out anew for each move, because the list slides under a pointer that
    // stays 5 pixels above the viewport's edge. No event loop runs in between, so the scrolling
    // has to come from the move events themselves.
    for (int i = 0; i < 80; ++i) {
        const QPoint edge = f.list->mapFrom(f.scroll->viewport(), QPoint(100, bottom));
        f.mouse(handle, QEvent::MouseMove, edge);
    }
    // By now the first four rows lie above the view, so m0 would be gone if it were not being
    // dragged.
    QVERIFY(f.bar()->value() > f.list->itemRect(3).bottom());
    QVERIFY(f.list->rowFor("m0"));
    const QPoint end = f.list->mapFrom(f.scroll->viewport(), QPoint(100, bottom));
    f.mouse(handle, QEvent::MouseButtonRelease, end);
    QCOMPARE(f.reorders.size(), 2);
    QVERIFY(f.reorders.last().second > 10);
    // Checked without waiting: the release itself must give up the row that the drag had kept.
    QVERIFY(!f.list->rowFor("m0"));
}

QTEST_MAIN(TestMemoListView)
#include "tst_memo_list_view.moc"
