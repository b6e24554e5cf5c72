/*
 * Turns the member pointers of a record into its whole set of row operations: reading, text, JSON,
 * hashing, and listing or checking the columns of a partial row. Small overloads handle one value
 * by its type, and the generic functions at the end apply them to each member in turn, counting an
 * index that picks the matching column definition or row column. The pairing rests on position
 * alone, so the member tuple, the table's columns and the columns of a select must share one
 * order.
 */
#pragma once

#include "core/database/database_error.h"
#include "core/database/field.h"
#include "core/database/sql_value.h"
#include "core/database/sqlite_connection.h"
#include "core/database/table_schema.h"
#include "core/json/json.h"
#include "core/time/date_time.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace orsel::record {

// Helpers shared by the row records and partial rows of the local tables.

inline QString valueText(const QString& value)
{
    return value;
}
inline QString valueText(std::int64_t value)
{
    return QString::number(value);
}
inline QString valueText(double value)
{
    // Seventeen significant digits are enough to tell any two doubles apart and read the same one
    // back; 0.1 therefore shows as 0.10000000000000001.
    return QString::number(value, 'g', 17);
}
inline QString valueText(const DateTime& value)
{
    return value.toIsoText();
}
template <typename T> QString valueText(const std::optional<T>& value)
{
    return value ? valueText(*value) : QStringLiteral("null");
}

inline Json jsonValue(const QString& value)
{
    return value.toStdString();
}
inline Json jsonValue(std::int64_t value)
{
    return value;
}
inline Json jsonValue(double value)
{
    return value;
}
inline Json jsonValue(const DateTime& value)
{
    // Drops what is finer than a millisecond, so two times that hash differently can give the same
    // JSON number.
    return value.millisecondsSinceEpoch();
}
template <typename T> Json jsonValue(const std::optional<T>& value)
{
    // An absent value becomes a JSON null, so its key stays in the object.
    return value ? jsonValue(*value) : Json(nullptr);
}

inline size_t hashValue(const QString& value, size_t seed)
{
    return ::qHash(value, seed);
}
inline size_t hashValue(std::int64_t value, size_t seed)
{
    return ::qHash(value, seed);
}
inline size_t hashValue(double value, size_t seed)
{
    return ::qHash(value, seed);
}
inline size_t hashValue(const DateTime& value, size_t seed)
{
    // The UTC flag is hashed with the instant, so the same moment held as UTC and as local time
    // feeds different input to the hash.
    return qHashMulti(seed, value.microsecondsSinceEpoch(), value.isUtc());
}
template <typename T> size_t hashValue(const std::optional<T>& value, size_t seed)
{
    // The changed seed keeps a present 0 from hashing by the same call as an absent value.
    return value ? hashValue(*value, seed ^ 0x9e3779b9u) : ::qHash(0, seed);
}

using ColumnValues = std::vector<std::pair<QString, SqlValue>>;

// Presence belongs to the field, not to the value inside: a present field that holds an empty
// optional still yields a pair, while an absent one leaves its column out of the list.
template <typename T> void addIfPresent(ColumnValues& values, const char* column, const Field<T>& field)
{
    if (field.isPresent())
        values.emplace_back(QString::fromUtf8(column), sqlValue(field.value()));
}

template <typename T> void requirePresent(const Field<T>& field, const char* recordField, const char* table)
{
    if (!field.isPresent())
        throw DatabaseIntegrityError(1299 /* SQLITE_CONSTRAINT_NOTNULL */,
                                     QStringLiteral("Required field \"%1\" is absent in an insert into \"%2\".")
                                         .arg(QString::fromUtf8(recordField), QString::fromUtf8(table)));
}

// Reads column index of a row into a field of the given type.
inline void readColumn(const SqliteRow& row, int index, QString& out)
{
    out = row.text(index);
}
inline void readColumn(const SqliteRow& row, int index, std::optional<QString>& out)
{
    out = row.optionalText(index);
}
inline void readColumn(const SqliteRow& row, int index, std::int64_t& out)
{
    out = row.integer(index);
}
inline void readColumn(const SqliteRow& row, int index, double& out)
{
    out = row.real(index);
}
inline void readColumn(const SqliteRow& row, int index, DateTime& out)
{
    out = row.time(index);
}
inline void readColumn(const SqliteRow& row, int index, OptionalDateTime& out)
{
    out = row.optionalTime(index);
}

// The same with text read through a reader of repeated values (RepeatedTextReader).
template <typename Reader, typename T> void readColumnWith(Reader&, const SqliteRow& row, int index, T& out)
{
    // Numbers and times come here and leave the reader unused. For text, the two overloads below
    // are more specialised, so overload resolution prefers them.
    readColumn(row, index, out);
}
template <typename Reader> void readColumnWith(Reader& reader, const SqliteRow& row, int index, QString& out)
{
    out = reader.text(row, index);
}
template <typename Reader>
void readColumnWith(Reader& reader, const SqliteRow& row, int index, std::optional<QString>& out)
{
    out = reader.optionalText(row, index);
}

// The generic record operations below walk a tuple of pointers to the record's members, which
// lists the fields in column order, side by side with the table's column definitions.

template <typename Record, typename Members> Record fromRow(const SqliteRow& row, const Members& members)
{
    // Compares the counts only, and only in builds with assertions on. Two members of the same
    // type in swapped places pass it and silently read each other's column.
    Q_ASSERT(std::tuple_size_v<Members> == Record::table().columns.size());
    Record record;
    std::apply(
        [&](auto... member) {
            // A fold over the comma operator runs left to right, so the first member reads column
            // 0, the second column 1, and so on. The same holds for the other folds below.
            int index = 0;
            (readColumn(row, index++, record.*member), ...);
        },
        members);
    return record;
}

// The reader comes by reference, so what it remembers from one row serves the next when the caller
// passes the same one again.
template <typename Record, typename Members, typename Reader>
Record fromRow(const SqliteRow& row, const Members& members, Reader& reader)
{
    Q_ASSERT(std::tuple_size_v<Members> == Record::table().columns.size());
    Record record;
    std::apply(
        [&](auto... member) {
            int index = 0;
            (readColumnWith(reader, row, index++, record.*member), ...);
        },
        members);
    return record;
}

template <typename Record, typename Members>
QString text(const char* className, const Record& record, const Members& members)
{
    const TableDefinition& table = Record::table();
    QStringList fields;
    std::apply(
        [&](auto... member) {
            // Labels come from the definition's field, not from name, the SQL column that
            // presentColumns uses.
            std::size_t index = 0;
            ((fields << QString::fromUtf8(table.columns[index++].field) + QStringLiteral(": ") +
                            valueText(record.*member)),
             ...);
        },
        members);
    return QString::fromUtf8(className) + QLatin1Char('(') + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
}

template <typename Record, typename Members> Json json(const Record& record, const Members& members)
{
    const TableDefinition& table = Record::table();
    Json object = Json::object();
    std::apply(
        [&](auto... member) {
            std::size_t index = 0;
            ((object[table.columns[index++].field] = jsonValue(record.*member)), ...);
        },
        members);
    return object;
}

template <typename Record, typename Members> size_t hash(const Record& record, size_t seed, const Members& members)
{
    // Each result seeds the next call, so equal values in different members count by position, and
    // a record without members would return the seed itself.
    std::apply([&](auto... member) { ((seed = hashValue(record.*member, seed)), ...); }, members);
    return seed;
}

template <typename Companion, typename Members>
ColumnValues presentColumns(const Companion& row, const Members& members)
{
    const TableDefinition& table = Companion::Record::table();
    Q_ASSERT(std::tuple_size_v<Members> == table.columns.size());
    ColumnValues values;
    std::apply(
        [&](auto... member) {
            // The index advances for absent fields too. With the second of three fields absent,
            // the pairs carry the names of columns 0 and 2; counting only present fields would
            // give the third value the second column's name.
            std::size_t index = 0;
            (addIfPresent(values, table.columns[index++].name, row.*member), ...);
        },
        members);
    return values;
}

// A column without default that may not be null (the autoincrement key aside) must be present.
template <typename Companion, typename Members> void checkInsertable(const Companion& row, const Members& members)
{
    const TableDefinition& table = Companion::Record::table();
    std::apply(
        [&](auto... member) {
            std::size_t index = 0;
            (
                [&](const auto& field) {
                    // Taken before the test, so that the index also moves past columns that need
                    // no check.
                    const ColumnDefinition& column = table.columns[index++];
                    // Any constraint text exempts a column. The first missing field throws, so the
                    // error names the earliest one in table order.
                    if (!column.nullable && !column.defaultLiteral && !column.constraint)
                        requirePresent(field, column.field, table.name);
                }(row.*member),
                ...);
        },
        members);
}

}  // namespace orsel::record
