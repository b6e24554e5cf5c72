/*
 * Measures laid-out memo rows in real windows and compares them with the sizes that the design
 * constants predict. ListFixture puts a list into a window much taller than its rows, so a layout
 * that stretches rows to fill the space shows up as a wrong height. The clock is fixed through the
 * installed services, and geometry is read only once the window is shown and the text has wrapped.
 */
#include "features/memos/memo_fixtures.h"
#include "features/memos/presentation/memo_done_tab.h"
#include "features/memos/presentation/memo_link_text.h"
#include "features/memos/presentation/memo_list_view.h"
#include "features/memos/presentation/memo_row.h"
#include "features/memos/presentation/memo_screen_services.h"
#include "shown_text.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

using namespace orsel;
using namespace orsel::test;

namespace {

// The sizes of the rows as the screens' description gives them.
constexpr qreal kHeadlineSize = 15;
// A factor of the font size: one line takes 15 * 1.3 = 19.5, which the test rounds up to 20
// pixels, and two lines take 39.
constexpr qreal kHeadlineLineHeight = 1.3;
constexpr int kPadding = 9;
constexpr int kCompactPadding = 5;
constexpr int kHeadlineGap = 4;
// With at least one photo this height replaces that of the text block, so a normal row is 2 * 9 +
// 66 = 84 pixels high.
constexpr int kPhotoBlock = 66;

// Photo ids are the memo id plus an index, such as m0, m1 and m2 for three photos. They carry an
// empty path and no local file, so there is no picture to load from disk.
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
MemoScreenServices fixtureServices()
{
    MemoScreenServices services;
    services.clock = [] { return fixtureTime(600); };
    return services;
}

// A list in a column far taller than its rows, as in a tab with few memos.
struct ListFixture {
    QWidget window;
    MemoScreenServices services = fixtureServices();
    // Created without a parent; addWidget() on the window's layout makes the window its owner.
    MemoListView* list = new MemoListView;

    explicit ListFixture(QList<MemoPtr> memos, bool compactRows = false, int width = 420)
    {
        // Installed before the list gets its memos, so the clock is in place when rows are built.
        MemoScreenServices::install(&window, &services);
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

}  // namespace

class TestMemoListView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowHeightsFollowTheLineHeights_data();
    void rowHeightsFollowTheLineHeights();
    void singleDoneRowKeepsItsHeight();
    void authorNameIsPlainText();
};

void TestMemoListView::rowHeightsFollowTheLineHeights_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("photos");
    QTest::addColumn<bool>("compactRows");
    QTest::addColumn<int>("lines");
    // Long enough to need a second line at the fixture's width of 420, with or without a photo
    // beside it.
    const QString longText = QStringLiteral("두 줄이 넘어가는 아주 긴 메모 내용을 써서 두 번째 줄이 잘리지 않고 "
                                            "그대로 보이는지 확인합니다 🛒 그리고 더 씁니다");
    QTest::newRow("one line") << QStringLiteral("장보기 🛒") << 0 << false << 1;
    QTest::newRow("two lines") << longText << 0 << false << 2;
    QTest::newRow("compact rows") << QStringLiteral("장보기") << 0 << true << 1;
    QTest::newRow("two lines beside a photo") << longText << 1 << false << 2;
    // Three photos are expected to need the same 66 pixels as one, so they must not be stacked.
    QTest::newRow("one line beside three photos") << QStringLiteral("사진") << 3 << false << 1;
}

void TestMemoListView::rowHeightsFollowTheLineHeights()
{
    QFETCH(QString, content);
    QFETCH(int, photos);
    QFETCH(bool, compactRows);
    QFETCH(int, lines);
    ListFixture f({memo("m", content, photos), memo("other", QStringLiteral("다음"))}, compactRows);
    MemoRow* row = f.list->rowFor("m");
    QVERIFY(row);
    auto* headline = row->findChild<MemoLinkText*>("memoHeadline-m");
    QWidget* metadata = row->findChild<QWidget*>("memoMetadata-m");
    // Wrapping depends on the final width, so the line count is polled before any height is
    // compared.
    QTRY_COMPARE(headline->visibleLineCount(), lines);

    // A line is the factor times the font size; the whole headline shows above the metadata.
    QCOMPARE(headline->height(), static_cast<int>(std::ceil(lines * kHeadlineSize * kHeadlineLineHeight)));
    // Both areas are mapped into the row's coordinates, so they can be compared even if the
    // widgets have different parents.
    const QRect headlineArea(headline->mapTo(row, QPoint(0, 0)), headline->size());
    const QRect metadataArea(metadata->mapTo(row, QPoint(0, 0)), metadata->size());
    // QRect::bottom() is the last pixel inside: a 20 pixel headline starting at 9 ends at 28, so
    // the metadata has to start at 32 or lower.
    QVERIFY2(metadataArea.top() >= headlineArea.bottom() + kHeadlineGap,
             qPrintable(QStringLiteral("%1 %2").arg(metadataArea.top()).arg(headlineArea.bottom())));
    const int padding = compactRows ? kCompactPadding : kPadding;
    const int block = photos > 0 ? kPhotoBlock : headline->height() + kHeadlineGap + metadata->height();
    QCOMPARE(row->height(), 2 * padding + block);
    QVERIFY(metadataArea.bottom() < row->height() - padding);
}

void TestMemoListView::singleDoneRowKeepsItsHeight()
{
    QWidget window;
    const MemoScreenServices services = fixtureServices();
    MemoScreenServices::install(&window, &services);
    auto* layout = new QVBoxLayout(&window);
    auto* tab = new MemoDoneTab;
    layout->addWidget(tab);
    MemoDoneTabConfig config;
    MemoFields fields = openMemoFields("done");
    fields.doneAt = fixtureTime(60);
    config.memos = {Memo::create(fields)};
    config.currentUserId = QStringLiteral("me");
    tab->setConfig(config);
    window.resize(420, 640);
    window.show();
    MemoRow* row = tab->list()->rowFor("done");
    QVERIFY(row);
    QTRY_VERIFY(row->isVisible());
    QCOMPARE(row->height(), row->sizeHint().height());
    // The size hint alone would not catch a row whose hint is itself too large, hence a fixed
    // limit as well.
    QVERIFY2(row->height() < 80, qPrintable(QString::number(row->height())));

    // The list shrinks with its rows when one goes, instead of stretching the others.
    ListFixture f({memo("a", "하나"), memo("b", "둘"), memo("c", "셋")});
    QTRY_VERIFY(f.list->rowFor("a")->isVisible());
    const int height = f.list->rowFor("a")->height();
    // Works on a copy of the configuration and drops two of three memos, leaving only row a in the
    // same tall window.
    MemoListConfig fewer = f.list->config();
    fewer.memos.removeLast();
    fewer.memos.removeLast();
    f.list->setConfig(fewer);
    // The height is expected to stay the same, so polling would succeed before any new layout. The
    // pause lets a wrong stretch happen first.
    QTest::qWait(20);
    QCOMPARE(f.list->rowFor("a")->height(), height);
}

void TestMemoListView::authorNameIsPlainText()
{
    // A QLabel left to detect its format would render this name as a bold x. The test expects the
    // tags to be shown literally, followed by the separator.
    ListFixture f({memo("m", QStringLiteral("내용"), 0, QStringLiteral("<b>x</b>"))});
    auto* author = f.list->rowFor("m")->findChild<QLabel*>("memoAuthorTime-m");
    QVERIFY(author);
    QVERIFY2(shownText(author).startsWith(QStringLiteral("<b>x</b> · ")), qPrintable(shownText(author)));
}

QTEST_MAIN(TestMemoListView)
#include "tst_memo_list_view.moc"
