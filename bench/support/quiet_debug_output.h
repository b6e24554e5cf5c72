#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace orsel::bench {

// Keeps the program's debug lines (a refused realtime stream writes one with a stack trace each
// time) out of the benchmark's report; warnings and worse still show.
inline void quietDebugOutput(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace orsel::bench
