/*
 * Composes the two halves of a conditional upsert: the INSERT that overwrites the whole row on a
 * key conflict, and a condition that holds only when the stored row would change. Both walk the
 * table's columns and refer to the incoming row as "excluded".
 */
#include "core/database/whole_row_upsert.h"

namespace orsel {
namespace {

QStringList columnNames(const TableDefinition& table)
{
    QStringList names;
    for (const ColumnDefinition& column : table.columns)
        names << QString::fromUtf8(column.name);
    return names;
}

}  // namespace

// Values have to be bound in table column order. The key names come in unquoted, and the key
// columns are assigned too, which changes nothing when their values are equal.
QString wholeRowUpsertSql(const TableDefinition& table, const QStringList& key)
{
    QStringList names;
    QStringList marks;
    QStringList assignments;
    for (const QString& name : columnNames(table)) {
        const QString quoted = quoteIdentifier(name);
        names << quoted;
        marks << QStringLiteral("?");
        assignments << quoted + QLatin1String(" = excluded.") + quoted;
    }
    QStringList keyColumns;
    for (const QString& column : key)
        keyColumns << quoteIdentifier(column);
    return QLatin1String("INSERT INTO ") + quoteIdentifier(QString::fromUtf8(table.name)) + QLatin1String(" (") +
           names.join(QLatin1String(", ")) + QLatin1String(") VALUES (") + marks.join(QLatin1String(", ")) +
           QLatin1String(") ON CONFLICT(") + keyColumns.join(QLatin1String(", ")) + QLatin1String(") DO UPDATE SET ") +
           assignments.join(QLatin1String(", "));
}

QString storedRowDiffersSql(const TableDefinition& table, const QString& firstColumn)
{
    const QString stored = quoteIdentifier(QString::fromUtf8(table.name)) + QLatin1Char('.');
    QStringList names = columnNames(table);
    // A name that is not a column of the table is ignored rather than added to the comparison.
    if (names.removeOne(firstColumn))
        names.prepend(firstColumn);
    QStringList same;
    for (const QString& name : names) {
        const QString quoted = quoteIdentifier(name);
        // IS treats two nulls as equal; with "=" a null on either side would make the comparison
        // null, and a real change could go unnoticed.
        same << stored + quoted + QLatin1String(" IS excluded.") + quoted;
    }
    return QLatin1String("NOT (") + same.join(QLatin1String(" AND ")) + QLatin1Char(')');
}

}  // namespace orsel
