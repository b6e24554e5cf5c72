/*
 * Keeps two views of the open memos in step: for each space a set sorted as it is displayed, and
 * for each memo id the space and position it was filed under. follow turns a table change into a
 * removal and, if the row is still open, a fresh insertion, so edits, moves, completion and
 * deletion take one path. The queries read only these containers, never the table.
 */
#include "open_memo_index.h"

#include "row_time.h"

#include <cmath>

namespace orsel::test {
namespace {

// A missing column and a null one both count as unset; any other value closes the memo.
bool isOpen(const Json& row)
{
    const auto unset = [&](const char* column) {
        const auto it = row.find(column);
        return it == row.end() || it->is_null();
    };
    return unset("deleted_at") && unset("done_at");
}

// The members read an order that is missing or no number as 0.
double sortOrderOf(const Json& row)
{
    const auto it = row.find("sort_order");
    if (it == row.end() || !it->is_number())
        return 0.0;
    const double order = it->get<double>();
    // NaN differs from every number yet is greater than none, so ShownFirst would hold it equal to
    // any other position and the set could drop a memo.
    return std::isnan(order) ? 0.0 : order;
}

}  // namespace

bool OpenMemoIndex::ShownFirst::operator()(const Position& a, const Position& b) const
{
    if (a.sortOrder != b.sortOrder)
        return a.sortOrder > b.sortOrder;
    if (a.createdMicros != b.createdMicros)
        return a.createdMicros > b.createdMicros;
    // The id settles the last tie, since the set would keep only one of two memos with equal order
    // and creation time.
    return QString::compare(a.id, b.id, Qt::CaseSensitive) > 0;
}

void OpenMemoIndex::follow(const Json* before, const Json* after)
{
    if (before) {
        if (const auto id = jsonString(*before, "id"))
            forget(*id);
    }
    if (!after || !isOpen(*after))
        return;
    // Read after the old entry is gone, so a row that lost its id or space leaves the index
    // instead of staying with old values.
    const auto id = jsonString(*after, "id");
    const auto spaceId = jsonString(*after, "space_id");
    if (!id || !spaceId)
        return;
    // A row may come again under the same id without a before, when a table is made anew.
    forget(*id);
    Position position{sortOrderOf(*after), rowTimeMicros(after->value("created_at", Json(nullptr))), *id};
    // The set and m_memos must hold the same position, because forget finds the set entry by the
    // copy kept in m_memos.
    m_spaces[*spaceId].insert(position);
    m_memos.insert(*id, Placed{*spaceId, std::move(position)});
}

void OpenMemoIndex::forget(const QString& memoId)
{
    const auto placed = m_memos.constFind(memoId);
    if (placed == m_memos.constEnd())
        return;
    const auto space = m_spaces.find(placed->spaceId);
    space->second.erase(placed->position);
    // Empty sets are removed so that topOrder can take begin() of any set it finds. The m_memos
    // entry goes last, as placed is still read up to here.
    if (space->second.empty())
        m_spaces.erase(space);
    m_memos.erase(placed);
}

std::optional<double> OpenMemoIndex::topOrder(const QString& spaceId) const
{
    const auto space = m_spaces.find(spaceId);
    if (space == m_spaces.end())
        return std::nullopt;
    return space->second.begin()->sortOrder;
}

std::optional<double> OpenMemoIndex::orderOf(const QString& spaceId, const QString& memoId) const
{
    const auto placed = m_memos.constFind(memoId);
    if (placed == m_memos.constEnd() || placed->spaceId != spaceId)
        return std::nullopt;
    return placed->position.sortOrder;
}

QStringList OpenMemoIndex::idsInDisplayOrder(const QString& spaceId) const
{
    QStringList ids;
    const auto space = m_spaces.find(spaceId);
    if (space == m_spaces.end())
        return ids;
    ids.reserve(static_cast<qsizetype>(space->second.size()));
    for (const Position& position : space->second)
        ids.append(position.id);
    return ids;
}

}  // namespace orsel::test
