// Writes the program icon: one .ico file with the brand mark at the seven sizes Windows picks
// from (title bar, task bar, Explorer views), each a 32-bit image with its own alpha.
#include "core/presentation/brand_artwork.h"

#include <QFile>
#include <QtEndian>

#include <array>
#include <cstdio>

namespace {

constexpr std::array kSides{16, 24, 32, 48, 64, 128, 256};
constexpr quint32 kBitmapHeaderSize = 40;
constexpr quint32 kDirectoryHeaderSize = 6;
constexpr quint32 kDirectoryEntrySize = 16;

template <typename T> void append(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

// The image as an icon's bitmap: its header gives twice the height, for the colour rows
// bottom-up and then a 1-bit mask, left all clear because the alpha channel does the masking.
QByteArray iconBitmap(int side)
{
    const QImage image = orsel::brandImage(side).convertToFormat(QImage::Format_ARGB32);
    const int maskRowBytes = ((side + 31) / 32) * 4;
    QByteArray out;
    append<quint32>(out, kBitmapHeaderSize);
    append<qint32>(out, side);
    append<qint32>(out, side * 2);
    append<quint16>(out, 1);   // planes
    append<quint16>(out, 32);  // bits per pixel
    append<quint32>(out, 0);   // uncompressed
    append<quint32>(out, static_cast<quint32>(side * side * 4 + maskRowBytes * side));
    for (int unused = 0; unused < 4; ++unused)
        append<quint32>(out, 0);
    for (int y = side - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < side; ++x)
            append<quint32>(out, row[x]);  // 0xAARRGGBB stored little-endian is blue, green, red, alpha
    }
    out.append(QByteArray(maskRowBytes * side, '\0'));
    return out;
}

QByteArray iconFile()
{
    QByteArray directory;
    append<quint16>(directory, 0);
    append<quint16>(directory, 1);  // an icon, not a cursor
    append<quint16>(directory, static_cast<quint16>(kSides.size()));
    QByteArray images;
    quint32 offset = kDirectoryHeaderSize + kDirectoryEntrySize * static_cast<quint32>(kSides.size());
    for (int side : kSides) {
        const QByteArray bitmap = iconBitmap(side);
        // The format writes 256 as 0 in its one-byte width and height.
        directory.append(static_cast<char>(side % 256));
        directory.append(static_cast<char>(side % 256));
        directory.append('\0');  // no palette
        directory.append('\0');
        append<quint16>(directory, 1);
        append<quint16>(directory, 32);
        append<quint32>(directory, static_cast<quint32>(bitmap.size()));
        append<quint32>(directory, offset);
        offset += static_cast<quint32>(bitmap.size());
        images.append(bitmap);
    }
    return directory + images;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: orsel_program_icon OUTPUT.ico\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(iconFile()) < 0 || !file.flush()) {
        std::fprintf(stderr, "orsel_program_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
