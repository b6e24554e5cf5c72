// The inbox list with 1,000 open memos (some with checklists and photos): from a store change
// (one memo edited) to the repainted list, and from the page's start to its first frame, each
// against a plain Qt list view that shows the same 1,000 headlines in the same font. Both sides
// end with the same synchronous repaint of their window, after the event loop has handled what
// the change posted, so the figure holds whatever the platform's paint timing.
#include "await_task.h"
#include "core/platform/method_channel_share_receiver.h"
#include "core/platform/qt_timer_factory.h"
#include "core/presentation/app_theme.h"
#include "features/memos/application/memo_controller.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "support/paired_samples.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

using namespace orsel;
using orsel::test::awaitTask;

namespace {

// The report labels spell this number out too.
constexpr int kMemos = 1000;
// Store and page both get this fixed time as their clock, so what they derive from the current
// time does not depend on when the benchmark runs.
const DateTime kNow = DateTime::local(2026, 3, 7, 9);

// Both sides take their texts from here, at the start and for each edit, which keeps the drawn
// text the same.
QString headline(int index)
{
    return QStringLiteral("장보기 목록 %1 — 우유, 달걀, 두부 🛒").arg(index);
}

// Every fifth memo has a checklist, every tenth a photo.
QList<MemoPtr> openMemos(const QString& photoPath)
{
    QList<MemoPtr> memos;
    for (int index = 0; index < kMemos; ++index) {
        MemoFields fields;
        fields.id = QStringLiteral("memo-%1").arg(index);
        fields.authorId = QStringLiteral("partner");
        fields.authorName = QStringLiteral("김하나");
        fields.content = headline(index);
        fields.createdAt = kNow.addSeconds(-index * 60);
        // Falls with the index, as createdAt does: memo 0 gets 1,024,000 and memo 999 gets 1,024.
        fields.sortOrder = double(kMemos - index) * 1024.0;
        fields.activityAt = fields.createdAt;
        fields.activityBy = fields.authorId;
        fields.activityId = fields.id;
        if (index % 5 == 0) {
            // The first item repeats the memo's own id and text; the two after it are the added
            // entries. This applies to 200 memos.
            fields.items = {MemoItem{fields.id, fields.content, fields.authorId, fields.createdAt, {}, {}},
                            MemoItem{fields.id + QStringLiteral("-1"),
                                     QStringLiteral("우유"),
                                     fields.authorId,
                                     fields.createdAt,
                                     {},
                                     {}},
                            MemoItem{fields.id + QStringLiteral("-2"),
                                     QStringLiteral("달걀"),
                                     fields.authorId,
                                     fields.createdAt,
                                     {},
                                     {}}};
        }
        // These 100 memos also have a checklist, since a multiple of 10 is a multiple of 5. They
        // all point to the same photo file.
        if (index % 10 == 0)
            fields.attachments = {MemoAttachment{
                fields.id + QStringLiteral("-p"), QStringLiteral("photo.png"), QStringLiteral("image/png"),
                QStringLiteral("space/") + fields.id + QStringLiteral("/p.png"), photoPath, std::nullopt}};
        // The move comes last because the lines above still read the id, content and times from
        // fields.
        memos.append(Memo::create(std::move(fields)));
    }
    return memos;
}

// Runs what the change posted, then paints the window at once.
void settleAndPaint(QWidget& window)
{
    // Handling events can post more of them, so the second call delivers what is still queued.
    // Then repaint draws immediately, where update would only schedule a paint for a later turn of
    // the event loop.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    window.repaint();
}

// One window with the real inbox page over its own store. Call start once, before any editOne,
// since it creates both the store and the page.
struct InboxSide {
    QtTimerFactory timers;
    QWidget window;
    std::unique_ptr<MemoController> store;
    MemoInboxPage* page = nullptr;

    void start(const QList<MemoPtr>& memos)
    {
        window.resize(420, 720);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        store = std::make_unique<MemoController>(memos, [] { return kNow; });
        MemoInboxPageConfig config;
        // The page receives plain pointers to the store and the timers; this struct owns both.
        config.store = store.get();
        config.ports.clock = [] { return kNow; };
        config.ports.timers = &timers;
        config.ports.makeShareReceiver = [] { return std::make_unique<MethodChannelShareReceiver>(); };
        page = new MemoInboxPage(std::move(config), &window);
        layout->addWidget(page);
        window.show();
        settleAndPaint(window);
    }
    void editOne(int round)
    {
        // The round number makes each text new: round 7 appends 7 to the headline. The edit is
        // awaited, so the store has finished it before the window is painted.
        awaitTask(store->updateMemo(
            MemoEdit{.memoId = QStringLiteral("memo-3"), .content = headline(3) + QString::number(round)}));
        settleAndPaint(window);
    }
};

// The floor: the same window size, margins and closing settleAndPaint as the inbox side, so the
// two differ in the list they show.
struct PlainListSide {
    QWidget window;
    QStringListModel model;
    QListView* view = nullptr;

    void start(const QList<MemoPtr>& memos)
    {
        window.resize(420, 720);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        QStringList headlines;
        for (const MemoPtr& memo : memos)
            headlines << memo->content();
        model.setStringList(headlines);
        view = new QListView(&window);
        QFont font = QApplication::font();
        // This size has to follow the inbox's headline font, or the two sides no longer draw the
        // same text.
        font.setPixelSize(15);
        view->setFont(font);
        view->setModel(&model);
        layout->addWidget(view);
        window.show();
        settleAndPaint(window);
    }
    void editOne(int round)
    {
        // Row 3 is memo-3, because the headlines were added in the order of the memos. The model's
        // change signal makes the view redraw that row.
        model.setData(model.index(3), headline(3) + QString::number(round));
        settleAndPaint(window);
    }
};

// The image lies in the given folder and disappears with it, so the folder must outlive the memos
// that carry its path.
QString writePhoto(const QTemporaryDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("photo.png"));
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(0x88, 0xaa, 0xcc));
    image.save(path);
    return path;
}

void BM_InboxFirstFrame(benchmark::State& state)
{
    QTemporaryDir folder;
    const QList<MemoPtr> memos = openMemos(writePhoto(folder));
    bench::PairedSamples samples;
    for (auto _ : state) {
        // Each side is a temporary that dies at the end of its statement, so building and tearing
        // down the window both happen inside the measured call. The memos are made once, outside
        // it.
        samples.measure([&] { InboxSide().start(memos); }, [&] { PlainListSide().start(memos); });
    }
    bench::reportRatio(state, QStringLiteral("inbox of 1,000 memos from start to first frame"), samples, 2.0);
}

void BM_InboxStoreChange(benchmark::State& state)
{
    QTemporaryDir folder;
    const QList<MemoPtr> memos = openMemos(writePhoto(folder));
    InboxSide inbox;
    // Both windows are built before the loop and kept for all rounds, so a round covers only the
    // edit and its repaint.
    inbox.start(memos);
    PlainListSide plain;
    plain.start(memos);
    bench::PairedSamples samples;
    int round = 0;
    for (auto _ : state) {
        // Both sides get the same number, and no number comes twice, so every round really changes
        // the text.
        ++round;
        samples.measure([&] { inbox.editOne(round); }, [&] { plain.editOne(round); });
    }
    bench::reportRatio(state, QStringLiteral("inbox of 1,000 memos from one edited memo to the repainted list"),
                       samples, 2.0);
}

BENCHMARK(BM_InboxFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_InboxStoreChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform while QApplication is constructed, so the variable must be set before
    // that. It replaces a value from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Applied before the benchmarks build any widget, so both lists start out under the same
    // theme.
    applyAppTheme(application, buildAppTheme());
    return orsel::bench::runBenchmarks(argc, argv);
}
