#pragma once

#include "core/database/sql_value.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace orsel {

enum class SqlType { Text, Integer, Real };

// One column as the schema declares it; field is the record field that holds it.
struct ColumnDefinition {
    const char* name;
    const char* field;
    SqlType type;
    bool nullable;
    const char* defaultLiteral = nullptr;
    const char* constraint = nullptr;
};

struct TableDefinition {
    const char* name;
    std::vector<ColumnDefinition> columns;
    // Empty when a column constraint carries the key.
    std::vector<const char*> primaryKey;

    [[nodiscard]] int columnIndex(const char* column) const;
};

[[nodiscard]] QString quoteIdentifier(const QString& identifier);
// "name" TYPE NULL|NOT NULL [DEFAULT literal] [constraint]
[[nodiscard]] QString columnDefinitionText(const ColumnDefinition& column);
[[nodiscard]] QString createTableStatement(const TableDefinition& table);
// The quoted column names in table order, joined by ", ".
[[nodiscard]] QString columnList(const TableDefinition& table);

// A filter for where clauses: SQL text made only of quoted column names and "?" placeholders,
// with the values bound in order.
class SqlFilter final {
public:
    SqlFilter() = default;

    [[nodiscard]] static SqlFilter equals(const char* column, SqlValue value);
    [[nodiscard]] static SqlFilter greaterThan(const char* column, SqlValue value);
    [[nodiscard]] static SqlFilter isNull(const char* column);
    [[nodiscard]] static SqlFilter isIn(const char* column, const SqlArguments& values);

    [[nodiscard]] SqlFilter operator&&(const SqlFilter& other) const;
    [[nodiscard]] bool isEmpty() const { return m_sql.isEmpty(); }
    [[nodiscard]] const QString& sql() const { return m_sql; }
    [[nodiscard]] const SqlArguments& arguments() const { return m_arguments; }

private:
    SqlFilter(QString sql, SqlArguments arguments) : m_sql(std::move(sql)), m_arguments(std::move(arguments)) {}

    QString m_sql;
    SqlArguments m_arguments;
};

struct SqlOrder {
    const char* column;
    bool descending = false;
};

}  // namespace orsel
