#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace orsel {

class SqliteRow;

// Reads text columns whose values repeat from row to row (the space of every memo, its author,
// "synced", "[]") into one shared string per value instead of a fresh copy per row: a query over
// thousands of rows then converts, allocates and later frees a fraction of its strings. The
// strings read are equal to those SqliteRow gives; only their storage is shared. One reader serves
// one run of a query.
class RepeatedTextReader final {
public:
    // columns: the indexes of the columns worth remembering; others are read as SqliteRow reads them.
    explicit RepeatedTextReader(const std::vector<int>& columns);

    [[nodiscard]] QString text(const SqliteRow& row, int column);
    [[nodiscard]] std::optional<QString> optionalText(const SqliteRow& row, int column);

private:
    struct Remembered {
        bool used = false;
        QByteArray bytes;
        QString text;
    };
    // A few recent values per column: members of a space alternate as authors.
    static constexpr std::size_t kRecentValues = 4;
    // Longer values rarely repeat, and remembering each would cost a copy.
    static constexpr qsizetype kLongestRemembered = 64;
    struct Column {
        bool remembered = false;
        std::array<Remembered, kRecentValues> recent;
        std::size_t next = 0;
    };

    std::vector<Column> m_columns;
};

}  // namespace orsel
