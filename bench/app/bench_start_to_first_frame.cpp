// Start to first frame and resident memory of the application with the demonstration inbox,
// against a minimal Qt Widgets program that shows one window. Each iteration starts both as fresh
// processes (this program in a child role) under the offscreen platform and reports the ratios.
#include "core/config/app_config.h"
#include "core/presentation/app_theme.h"
#include "main/application_entry.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Prints the resident memory once anything in the window has painted, then quits. Opaque children
// keep the window itself from painting, hence the filter on the whole application.
class FirstFrameWatch final : public QObject {
public:
    explicit FirstFrameWatch(QWidget* window) : QObject(window), m_window(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && !m_seen && widget && widget->window() == m_window) {
            m_seen = true;
            QTimer::singleShot(0, [] {
                std::printf("frame %lld\n", static_cast<long long>(residentKilobytes()));
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
    bool m_seen = false;
};

int runChild(const char* role)
{
    int argc = 1;
    char name[] = "bench_child";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    if (std::strcmp(role, "minimal") == 0) {
        QWidget window;
        window.resize(420, 720);
        new FirstFrameWatch(&window);
        window.show();
        return QApplication::exec();
    }
    orsel::applyAppTheme(application, orsel::buildAppTheme());
    orsel::ApplicationServices services;
    new FirstFrameWatch(&services.window);
    auto start = services.start(orsel::AppConfig::fromEnvironment());
    return QApplication::exec();
}

struct Launch {
    double milliseconds = 0;
    double residentKilobytes = 0;
};

Launch launch(const char* role)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QString::fromLatin1(role)});
    Launch result;
    while (child.waitForReadyRead(10'000)) {
        const QByteArray line = child.readLine().trimmed();
        if (line.startsWith("frame ")) {
            result.milliseconds = clock.nsecsElapsed() / 1e6;
            result.residentKilobytes = line.mid(6).toDouble();
            break;
        }
    }
    child.waitForFinished(10'000);
    return result;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Medians rather than means: on a shared machine one slow start (a busy disk, a descheduled
// process) would otherwise move the ratios more than any change to the start-up path.
void BM_StartToFirstFrame(benchmark::State& state)
{
    QList<double> app;
    QList<double> minimal;
    QList<double> appMemory;
    QList<double> minimalMemory;
    for (auto _ : state) {
        const Launch baseline = launch("minimal");
        const Launch full = launch("app");
        minimal.append(baseline.milliseconds);
        app.append(full.milliseconds);
        minimalMemory.append(baseline.residentKilobytes);
        appMemory.append(full.residentKilobytes);
        state.SetIterationTime(full.milliseconds / 1000);
    }
    const double appMs = median(app);
    const double minimalMs = median(minimal);
    const double appKb = median(appMemory);
    const double minimalKb = median(minimalMemory);
    state.counters["app_ms"] = appMs;
    state.counters["minimal_ms"] = minimalMs;
    state.counters["time_ratio"] = minimalMs > 0 ? appMs / minimalMs : 0;
    state.counters["app_rss_kb"] = appKb;
    state.counters["minimal_rss_kb"] = minimalKb;
    state.counters["rss_ratio"] = minimalKb > 0 ? appKb / minimalKb : 0;
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argv[2]);
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
