/*
 * Decodes text columns through a small memory of recent values, so a value that repeats from row
 * to row is compared as raw UTF-8 and returned as the string already made. Only columns named at
 * construction take part; others are read directly.
 */
#include "core/database/repeated_text_reader.h"

#include "core/database/sqlite_connection.h"

#include <cstring>

namespace orsel {

RepeatedTextReader::RepeatedTextReader(const std::vector<int>& columns)
{
    for (const int column : columns) {
        if (column < 0)
            continue;
        if (std::size_t(column) >= m_columns.size())
            m_columns.resize(std::size_t(column) + 1);
        m_columns[std::size_t(column)].remembered = true;
    }
}

QString RepeatedTextReader::text(const SqliteRow& row, int column)
{
    if (column < 0 || std::size_t(column) >= m_columns.size() || !m_columns[std::size_t(column)].remembered)
        return row.text(column);
    const QByteArrayView bytes = row.utf8(column);
    Column& state = m_columns[std::size_t(column)];
    for (const Remembered& value : state.recent) {
        // An unfilled slot has to be ruled out first, since its empty bytes would equal an empty
        // text.
        if (value.used && value.bytes == bytes)
            return value.text;
    }
    QString text = QString::fromUtf8(bytes);
    if (bytes.size() <= kLongestRemembered) {
        Remembered& slot = state.recent[state.next];
        // Wraps round, so the slot filled longest ago is overwritten next; a hit does not renew a
        // value's place.
        state.next = (state.next + 1) % kRecentValues;
        slot.used = true;
        slot.bytes.resize(bytes.size());
        std::memcpy(slot.bytes.data(), bytes.data(), std::size_t(bytes.size()));
        slot.text = text;
    }
    return text;
}

std::optional<QString> RepeatedTextReader::optionalText(const SqliteRow& row, int column)
{
    if (row.isNull(column))
        return std::nullopt;
    return text(row, column);
}

}  // namespace orsel
