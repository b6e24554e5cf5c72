#pragma once

#include "core/json/json.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <set>

namespace orsel::test {

// The open memos (neither done nor deleted) of every space in display order, following each
// change of the memo table, so that a new memo's order and a move's neighbours are found without
// reading the whole table. Rows without a text id and space are left out, as the members'
// programs never show them.
class OpenMemoIndex final {
public:
    // Hand it every change of the table: before is null for an insert, after null for a delete.
    void follow(const Json* before, const Json* after);

    // The order of the space's first open memo in display order; none when it has none.
    [[nodiscard]] std::optional<double> topOrder(const QString& spaceId) const;
    // The order of an open memo of the space; none for any other memo.
    [[nodiscard]] std::optional<double> orderOf(const QString& spaceId, const QString& memoId) const;
    [[nodiscard]] QStringList idsInDisplayOrder(const QString& spaceId) const;

private:
    struct Position {
        double sortOrder = 0.0;
        std::int64_t createdMicros = 0;
        QString id;
    };
    // Order descending, then newest first, then id descending: the members' display order.
    struct ShownFirst {
        bool operator()(const Position& a, const Position& b) const;
    };
    struct Placed {
        QString spaceId;
        Position position;
    };

    void forget(const QString& memoId);

    std::map<QString, std::set<Position, ShownFirst>> m_spaces;
    QHash<QString, Placed> m_memos;
};

}  // namespace orsel::test
