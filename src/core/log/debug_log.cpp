/*
 * Sends lines to Qt's debug output, optionally with the call stack, and shortens long text for
 * them.
 */
#include "core/log/debug_log.h"

#include <QDebug>

#include <execinfo.h>

#include <array>
#include <cstdlib>

namespace orsel {

void debugLine(const QString& line)
{
    qDebug().noquote() << line;
}

QString debugExcerpt(const QString& text)
{
    constexpr qsizetype kLongest = 80;
    // Counts UTF-16 units; cut text is 81 long with the ellipsis.
    return text.size() <= kLongest ? text : text.left(kLongest) + QStringLiteral("…");
}

void debugLineWithStack(const QString& line)
{
    debugLine(line);
    std::array<void*, 32> frames{};
    const int count = backtrace(frames.data(), static_cast<int>(frames.size()));
    char** symbols = backtrace_symbols(frames.data(), count);
    if (!symbols)
        return;
    // Frame 0 is this function itself, so the trace starts at its caller.
    for (int i = 1; i < count; ++i)
        debugLine(QString::fromLocal8Bit(symbols[i]));
    // The strings lie in the same block as the array, so one free releases them all.
    std::free(symbols);
}

}  // namespace orsel
