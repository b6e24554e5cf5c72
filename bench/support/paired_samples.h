#pragma once

#include "core/util/freed_memory_reuse.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace orsel::bench {

// Times of the measured work and of its floor, taken in turns within one benchmark, so that a
// machine whose speed drifts during the run moves both sides alike.
class PairedSamples {
public:
    // Runs one round: the subject, then the floor, each timed on its own.
    void measure(const std::function<void()>& subject, const std::function<void()>& floor)
    {
        m_subject.append(timed(subject));
        m_floor.append(timed(floor));
    }
    void add(double subjectMs, double floorMs)
    {
        m_subject.append(subjectMs);
        m_floor.append(floorMs);
    }

    [[nodiscard]] double subjectMedian() const { return median(m_subject); }
    [[nodiscard]] double floorMedian() const { return median(m_floor); }
    [[nodiscard]] double ratio() const { return floorMedian() > 0 ? subjectMedian() / floorMedian() : 0; }
    // One round's subject against its floor; 0 where the floor took no time.
    [[nodiscard]] double roundRatio(qsizetype round) const
    {
        return m_floor[round] > 0 ? m_subject[round] / m_floor[round] : 0;
    }
    [[nodiscard]] const QList<double>& subject() const { return m_subject; }
    [[nodiscard]] const QList<double>& floor() const { return m_floor; }

    static double median(QList<double> values)
    {
        if (values.isEmpty())
            return 0;
        std::sort(values.begin(), values.end());
        const qsizetype middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }

private:
    static double timed(const std::function<void()>& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    QList<double> m_subject;
    QList<double> m_floor;
};

// The ratio lines are printed after the benchmark table, one line each, so a reader (or a script)
// finds every figure without reading the counters.
inline std::vector<QString>& ratioLines()
{
    static std::vector<QString> lines;
    return lines;
}

inline constexpr qsizetype kListedRounds = 15;

// Every round's figures and their ratio, "subject/floor unit (ratio)", so that a round made slow
// by either side can be told apart from a cost that grows.
inline QString roundsOf(const PairedSamples& samples, const QString& unit)
{
    QStringList rounds;
    for (qsizetype round = 0; round < samples.subject().size(); ++round)
        rounds << QStringLiteral("%1/%2 %4 (%3)")
                      .arg(samples.subject()[round], 0, 'f', 0)
                      .arg(samples.floor()[round], 0, 'f', 0)
                      .arg(samples.roundRatio(round), 0, 'f', 2)
                      .arg(unit);
    return rounds.join(QStringLiteral(", "));
}

// The worst round's ratio.
inline double worstRound(const PairedSamples& samples)
{
    double worst = 0;
    for (qsizetype round = 0; round < samples.subject().size(); ++round)
        worst = std::max(worst, samples.roundRatio(round));
    return worst;
}

// Sets the benchmark's counters and keeps the line "ratio <label>: <x> (target <= <t>) ...".
// The unit names what the medians count: milliseconds unless said otherwise. A benchmark that
// reports several ratios gives each a counter prefix of its own.
inline void reportRatio(benchmark::State& state, const QString& label, const PairedSamples& samples, double target,
                        const QString& unit = QStringLiteral("ms"), const QString& counterPrefix = {})
{
    state.counters[(counterPrefix + "subject_" + unit).toStdString()] = samples.subjectMedian();
    state.counters[(counterPrefix + "floor_" + unit).toStdString()] = samples.floorMedian();
    state.counters[(counterPrefix + "ratio").toStdString()] = samples.ratio();
    ratioLines().push_back(QStringLiteral("ratio %1: %2 (target <= %3; median %4 %7 against %5 %7 over %6 rounds)")
                               .arg(label)
                               .arg(samples.ratio(), 0, 'f', 2)
                               .arg(target, 0, 'f', 2)
                               .arg(samples.subjectMedian(), 0, 'f', 3)
                               .arg(samples.floorMedian(), 0, 'f', 3)
                               .arg(samples.subject().size())
                               .arg(unit));
    // Short runs list their rounds; a run of hundreds of small rounds has only its medians.
    if (samples.subject().size() <= kListedRounds)
        ratioLines().push_back(QStringLiteral("  rounds: %1").arg(roundsOf(samples, unit)));
}

// A ratio without a target, for figures that are only reported.
inline void reportPlainRatio(benchmark::State& state, const QString& label, const PairedSamples& samples)
{
    state.counters[label.toStdString()] = samples.ratio();
    ratioLines().push_back(QStringLiteral("ratio %1: %2 (median %3 against %4 over %5 rounds)")
                               .arg(label)
                               .arg(samples.ratio(), 0, 'f', 2)
                               .arg(samples.subjectMedian(), 0, 'f', 3)
                               .arg(samples.floorMedian(), 0, 'f', 3)
                               .arg(samples.subject().size()));
}

inline void printRatioLines()
{
    for (const QString& line : ratioLines())
        std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Runs the registered benchmarks, with the allocator set as the program sets it, and prints the
// ratio lines after them.
inline int runBenchmarks(int& argc, char** argv)
{
    keepFreedMemoryForReuse();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatioLines();
    return 0;
}

}  // namespace orsel::bench
