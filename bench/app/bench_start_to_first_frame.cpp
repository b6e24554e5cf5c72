// Start to first frame and memory of the application with the demonstration inbox, against a
// minimal Qt Widgets program that shows one window with one label in each font, size and weight
// that the application's first frame draws, holding the same text. A census run of the
// application first lists those fonts and texts; then each round starts both as fresh processes
// (this program in a child role) under the offscreen platform. A second benchmark gives the
// application's memory once its inbox shows 1,000 more memos (some with checklists and photos),
// added through its store after the first frame, beside the same minimal program.
#include "core/config/app_config.h"
#include "core/presentation/app_theme.h"
#include "core/util/freed_memory_reuse.h"
#include "features/memos/application/memo_store.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "main/application_entry.h"
#include "painted_text_recorder.h"
#include "support/paired_samples.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

const char* const kCensusVariable = "ORSEL_BENCH_FONT_CENSUS";

// The process's memory from /proc/self/smaps_rollup, in kilobytes: resident, proportional, and
// anonymous (the program's own heap and stacks, without the mapped libraries and fonts).
struct Memory {
    double resident = 0;
    double proportional = 0;
    double anonymous = 0;
};

Memory memoryOfThisProcess()
{
    Memory memory;
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly))
        return memory;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "Rss:")
            memory.resident = parts[1].toDouble();
        else if (parts[0] == "Pss:")
            memory.proportional = parts[1].toDouble();
        else if (parts[0] == "Anonymous:")
            memory.anonymous = parts[1].toDouble();
    }
    return memory;
}

// Every font that the window's frame draws text in (icons included), with that text: one line
// each, "<font description>\t<text>".
void writeFontCensus(QWidget* window, const QString& path)
{
    QMap<QString, QString> textsByFont;
    for (const orsel::test::PaintedText& painted :
         orsel::test::paintedTexts(window, QWidget::DrawWindowBackground | QWidget::DrawChildren))
        textsByFont[painted.font.toString()] += painted.text;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    for (auto it = textsByFont.constBegin(); it != textsByFont.constEnd(); ++it)
        file.write((it.key() + QLatin1Char('\t') + it.value().simplified() + QLatin1Char('\n')).toUtf8());
}

void printMemory(const char* label)
{
    const Memory memory = memoryOfThisProcess();
    std::printf("%s %.0f %.0f %.0f\n", label, memory.resident, memory.proportional, memory.anonymous);
    std::fflush(stdout);
}

// Reports the memory once anything in the window has painted, then quits, or hands over to what
// the role does after the first frame, which quits when it is done. Opaque children keep the window itself from
// painting, hence the filter on the whole application.
class FirstFrameWatch final : public QObject {
public:
    explicit FirstFrameWatch(QWidget* window, std::function<void()> afterFrame = {})
        : QObject(window), m_window(window), m_afterFrame(std::move(afterFrame))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && !m_seen && widget && widget->window() == m_window) {
            m_seen = true;
            QTimer::singleShot(0, this, [this] {
                // The time is taken at this line: reading the memory walks every mapped page, which
                // costs a bigger program more and is no part of its start.
                std::printf("painted\n");
                std::fflush(stdout);
                const QString census = qEnvironmentVariable(kCensusVariable);
                if (!census.isEmpty())
                    writeFontCensus(m_window, census);
                printMemory("frame");
                if (m_afterFrame)
                    m_afterFrame();
                else
                    QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
    std::function<void()> m_afterFrame;
    bool m_seen = false;
};

// 1,000 memos through the inbox's own store, the way a user adds them: every fifth with a
// checklist of two items, every tenth with a photo. The memory is taken once the window has
// painted them.
void addThousandMemos(QWidget* window, const QString& photoPath)
{
    auto* page = window->findChild<orsel::MemoInboxPage*>();
    if (!page)
        return;
    orsel::MemoStore* store = page->controller();
    for (int index = 0; index < 1000; ++index) {
        orsel::NewMemo memo;
        memo.content = QStringLiteral("장보기 목록 %1 — 우유, 달걀, 두부 🛒").arg(index);
        if (index % 10 == 0)
            memo.attachments = {
                orsel::MemoAttachmentDraft{photoPath, QStringLiteral("photo.png"), QStringLiteral("image/png")}};
        auto add = store->addMemo(std::move(memo));
        if (index % 5 == 0) {
            const QString memoId = store->memos().first()->id();
            for (const QString& item : {QStringLiteral("우유"), QStringLiteral("달걀")})
                auto addItem = store->addMemoItem(orsel::NewMemoItem{memoId, item});
        }
    }
    // The inbox takes the store's changes on its next turns; the memory is read once the window
    // has painted what they left on screen.
    QTimer::singleShot(0, window, [window] {
        QCoreApplication::processEvents();
        window->repaint();
        printMemory("memos");
        QCoreApplication::exit(0);
    });
}

// The minimal program: one window, one label per font of the census with that font's texts.
int runMinimal(const QString& censusPath)
{
    QWidget window;
    window.resize(420, 720);
    auto* layout = new QVBoxLayout(&window);
    QFile census(censusPath);
    if (census.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : census.readAll().split('\n')) {
            const qsizetype tab = line.indexOf('\t');
            if (tab < 0)
                continue;
            QFont font;
            font.fromString(QString::fromUtf8(line.left(tab)));
            auto* label = new QLabel(QString::fromUtf8(line.mid(tab + 1)), &window);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setFont(font);
            layout->addWidget(label);
        }
    }
    layout->addStretch();
    new FirstFrameWatch(&window);
    window.show();
    return QApplication::exec();
}

int runChild(const char* role, const char* censusPath)
{
    const bool minimal = std::strcmp(role, "minimal") == 0;
    // As the program's entry does first; the minimal program keeps the allocator as it comes.
    if (!minimal)
        orsel::keepFreedMemoryForReuse();
    int argc = 1;
    char name[] = "bench_child";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    if (minimal)
        return runMinimal(QString::fromLocal8Bit(censusPath));
    orsel::applyAppTheme(application, orsel::buildAppTheme());
    orsel::ApplicationServices services;
    QTemporaryDir folder;
    std::function<void()> afterFrame;
    if (std::strcmp(role, "memos") == 0) {
        const QString photo = folder.filePath(QStringLiteral("photo.png"));
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(QColor(0x88, 0xaa, 0xcc));
        image.save(photo);
        afterFrame = [&services, photo] { addThousandMemos(&services.window, photo); };
    }
    new FirstFrameWatch(&services.window, afterFrame);
    auto start = services.start(orsel::AppConfig::fromEnvironment());
    return QApplication::exec();
}

struct Launch {
    double milliseconds = 0;
    Memory memory;
};

// Starts the role and reads the memory line with the given label; the time is the time to the
// first frame.
Launch launch(const char* role, const QString& censusPath, bool takeCensus = false, const char* label = "frame ")
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (takeCensus)
        environment.insert(QString::fromLatin1(kCensusVariable), censusPath);
    child.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), QString::fromLatin1(role), censusPath});
    Launch result;
    bool readMemory = false;
    const auto takeLines = [&] {
        while (!readMemory && child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line == "painted") {
                result.milliseconds = clock.nsecsElapsed() / 1e6;
            } else if (line.startsWith(label)) {
                const QList<QByteArray> parts = line.split(' ');
                result.memory = {parts.value(1).toDouble(), parts.value(2).toDouble(), parts.value(3).toDouble()};
                readMemory = true;
            }
        }
    };
    while (!readMemory && child.waitForReadyRead(10'000))
        takeLines();
    child.waitForFinished(30'000);
    return result;
}

// Medians rather than means: on a shared machine one slow start (a busy disk, a descheduled
// process) would otherwise move the ratios more than any change to the start-up path.
void BM_StartToFirstFrame(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString census = folder.filePath(QStringLiteral("fonts.txt"));
    launch("app", census, true);
    orsel::bench::PairedSamples time;
    orsel::bench::PairedSamples resident;
    orsel::bench::PairedSamples proportional;
    orsel::bench::PairedSamples anonymous;
    for (auto _ : state) {
        const Launch full = launch("app", census);
        const Launch baseline = launch("minimal", census);
        time.add(full.milliseconds, baseline.milliseconds);
        resident.add(full.memory.resident, baseline.memory.resident);
        proportional.add(full.memory.proportional, baseline.memory.proportional);
        anonymous.add(full.memory.anonymous, baseline.memory.anonymous);
        state.SetIterationTime(full.milliseconds / 1000);
    }
    orsel::bench::reportRatio(state, QStringLiteral("start to first frame"), time, 1.5);
    orsel::bench::reportPlainRatio(state, QStringLiteral("resident memory after the first frame (kB)"), resident);
    orsel::bench::reportPlainRatio(state, QStringLiteral("proportional memory after the first frame (kB)"),
                                   proportional);
    orsel::bench::reportPlainRatio(state, QStringLiteral("anonymous memory after the first frame (kB)"), anonymous);
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_MemoryWithThousandMemos(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString census = folder.filePath(QStringLiteral("fonts.txt"));
    launch("app", census, true);
    orsel::bench::PairedSamples resident;
    orsel::bench::PairedSamples proportional;
    orsel::bench::PairedSamples anonymous;
    for (auto _ : state) {
        const Launch full = launch("memos", census, false, "memos ");
        const Launch baseline = launch("minimal", census);
        resident.add(full.memory.resident, baseline.memory.resident);
        proportional.add(full.memory.proportional, baseline.memory.proportional);
        anonymous.add(full.memory.anonymous, baseline.memory.anonymous);
        state.SetIterationTime(full.milliseconds / 1000);
    }
    orsel::bench::reportPlainRatio(state, QStringLiteral("resident memory with 1,000 memos (kB)"), resident);
    orsel::bench::reportPlainRatio(state, QStringLiteral("proportional memory with 1,000 memos (kB)"), proportional);
    orsel::bench::reportRatio(state, QStringLiteral("anonymous memory with 1,000 memos"), anonymous, 3.0,
                              QStringLiteral("kB"));
}
BENCHMARK(BM_MemoryWithThousandMemos)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argv[2], argv[3]);
    QCoreApplication application(argc, argv);
    return orsel::bench::runBenchmarks(argc, argv);
}
