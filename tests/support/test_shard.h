#pragma once

#include <QByteArray>
#include <QTest>
#include <QtGlobal>

namespace orsel::test {

// CTest runs a long data-driven program as shards side by side, each with ORSEL_TEST_SHARD set to
// "K/N" (K counted from 1): a shard takes the rows whose index leaves K - 1 when divided by N, so
// a row added to the program always lands in one shard. Unset, every row runs.
inline bool inTestShard(int row)
{
    const QByteArray shard = qgetenv("ORSEL_TEST_SHARD");
    if (shard.isEmpty())
        return true;
    const qsizetype slash = shard.indexOf('/');
    bool indexRead = false;
    bool countRead = false;
    const int index = shard.left(slash).toInt(&indexRead);
    const int count = shard.mid(slash + 1).toInt(&countRead);
    // A value that cannot be read would leave rows out of every shard.
    if (slash < 0 || !indexRead || !countRead || count < 1 || index < 1 || index > count)
        qFatal("ORSEL_TEST_SHARD must be K/N with 1 <= K <= N, not \"%s\"", shard.constData());
    return row % count == index - 1;
}

// Qt runs a test function whose data function added no row once, without data: a function whose
// rows all run in other shards is skipped where this answers true.
inline bool noRowInThisShard()
{
    return QTest::currentDataTag() == nullptr;
}

}  // namespace orsel::test
