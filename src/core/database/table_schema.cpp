/*
 * Builds SQL text from table descriptions: CREATE TABLE statements, column lists and conditions
 * for where clauses. Table and column names pass through quoteIdentifier on their way into the
 * text, while filter values stay outside it as "?" marks with a parallel argument list. A filter
 * starts at one of the static makers and grows through operator&&, which keeps marks and arguments
 * in step.
 */
#include "core/database/table_schema.h"

#include <cstring>

namespace orsel {

int TableDefinition::columnIndex(const char* column) const
{
    for (std::size_t index = 0; index < columns.size(); ++index) {
        // Compares contents, not pointers, and is case-sensitive; if a name occurs twice, the
        // first position wins.
        if (std::strcmp(columns[index].name, column) == 0)
            return static_cast<int>(index);
    }
    return -1;
}

QString quoteIdentifier(const QString& identifier)
{
    QString escaped = identifier;
    // SQL escapes a quote inside a quoted identifier by doubling it: a"b becomes "a""b".
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

namespace {

const char* typeName(SqlType type)
{
    switch (type) {
    case SqlType::Text:
        return "TEXT";
    case SqlType::Integer:
        return "INTEGER";
    case SqlType::Real:
        return "REAL";
    }
    return "TEXT";
}

}  // namespace

QString columnDefinitionText(const ColumnDefinition& column)
{
    QString text = quoteIdentifier(QString::fromUtf8(column.name)) + QLatin1Char(' ') +
                   QLatin1String(typeName(column.type)) +
                   (column.nullable ? QLatin1String(" NULL") : QLatin1String(" NOT NULL"));
    // The literal and the constraint go in as raw SQL, so a text default has to bring its own
    // quotes.
    if (column.defaultLiteral)
        text += QLatin1String(" DEFAULT ") + QString::fromUtf8(column.defaultLiteral);
    if (column.constraint)
        text += QLatin1Char(' ') + QString::fromUtf8(column.constraint);
    return text;
}

QString createTableStatement(const TableDefinition& table)
{
    QStringList definitions;
    for (const ColumnDefinition& column : table.columns)
        definitions << columnDefinitionText(column);
    QString text = QLatin1String("CREATE TABLE IF NOT EXISTS ") + quoteIdentifier(QString::fromUtf8(table.name)) +
                   QLatin1String(" (") + definitions.join(QLatin1String(", "));
    // An empty list must add nothing, since PRIMARY KEY () is a syntax error.
    if (!table.primaryKey.empty()) {
        QStringList keys;
        for (const char* key : table.primaryKey)
            keys << quoteIdentifier(QString::fromUtf8(key));
        text += QLatin1String(", PRIMARY KEY (") + keys.join(QLatin1String(", ")) + QLatin1Char(')');
    }
    return text + QLatin1String(");");
}

QString columnList(const TableDefinition& table)
{
    QStringList names;
    for (const ColumnDefinition& column : table.columns)
        names << quoteIdentifier(QString::fromUtf8(column.name));
    return names.join(QLatin1String(", "));
}

namespace {

QString quoted(const char* column)
{
    return quoteIdentifier(QString::fromUtf8(column));
}

}  // namespace

SqlFilter SqlFilter::equals(const char* column, SqlValue value)
{
    return SqlFilter(quoted(column) + QLatin1String(" = ?"), {std::move(value)});
}

SqlFilter SqlFilter::greaterThan(const char* column, SqlValue value)
{
    return SqlFilter(quoted(column) + QLatin1String(" > ?"), {std::move(value)});
}

// Binds no value. In SQL "= NULL" is never true, so equals cannot find null columns.
SqlFilter SqlFilter::isNull(const char* column)
{
    return SqlFilter(quoted(column) + QLatin1String(" IS NULL"), {});
}

SqlFilter SqlFilter::isIn(const char* column, const SqlArguments& values)
{
    // Nothing matches an empty list. The constant 0 is false yet not empty text, so operator&&
    // keeps it instead of dropping the condition.
    if (values.empty())
        return SqlFilter(QStringLiteral("0"), {});
    QStringList marks;
    for (std::size_t index = 0; index < values.size(); ++index)
        marks << QStringLiteral("?");
    return SqlFilter(quoted(column) + QLatin1String(" IN (") + marks.join(QLatin1String(", ")) + QLatin1Char(')'),
                     values);
}

SqlFilter SqlFilter::operator&&(const SqlFilter& other) const
{
    if (isEmpty())
        return other;
    if (other.isEmpty())
        return *this;
    SqlArguments arguments = m_arguments;
    arguments.insert(arguments.end(), other.m_arguments.begin(), other.m_arguments.end());
    // The marks bind by position, so the left arguments come first: "a" = ? with 1 and "b" > ?
    // with 2 give ("a" = ?) AND ("b" > ?) with 1, 2. The parentheses keep each side whole when
    // filters are chained.
    return SqlFilter(QLatin1Char('(') + m_sql + QLatin1String(") AND (") + other.m_sql + QLatin1Char(')'),
                     std::move(arguments));
}

}  // namespace orsel
