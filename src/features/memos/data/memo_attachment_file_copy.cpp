/*
 * Copies a photo in chunks, so memory use stays flat whatever its size, and turns the first
 * failure into a text for the caller.
 */
#include "features/memos/data/memo_attachment_file_copy.h"

#include <QFile>

namespace orsel {
namespace {

constexpr qint64 kChunkBytes = 1 << 20;

QString copyInto(QFile& input, QFile& output)
{
    if (!input.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the photo: ") + input.errorString();
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("cannot write the copy: ") + output.errorString();
    QByteArray chunk;
    while (!input.atEnd()) {
        chunk = input.read(kChunkBytes);
        // An empty chunk alone is no failure; only the error state tells a failed read from the
        // end of the file.
        if (chunk.isEmpty() && input.error() != QFileDevice::NoError)
            return QStringLiteral("cannot read the photo: ") + input.errorString();
        if (output.write(chunk) != chunk.size())
            return QStringLiteral("cannot write the copy: ") + output.errorString();
    }
    // Writes are buffered, so a full disk may show only here; close() returns no result.
    if (!output.flush())
        return QStringLiteral("cannot write the copy: ") + output.errorString();
    return {};
}

}  // namespace

QString copyPhotoFile(const QString& source, const QString& target)
{
    QFile input(source);
    QFile output(target);
    const QString failure = copyInto(input, output);
    // Closed before the removal because Windows refuses to delete an open file.
    output.close();
    if (!failure.isEmpty())
        QFile::remove(target);
    return failure;
}

}  // namespace orsel
