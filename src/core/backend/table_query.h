#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orsel {

// A read of one table: columns, equality and in-list filters, an order and a row limit.
// Every value is quoted and percent-encoded by encodedQuery(), so no value can change the query.
class TableQuery {
public:
    explicit TableQuery(QString table) : m_table(std::move(table)) {}

    TableQuery& select(QString columns);
    TableQuery& eq(QString column, QString value);
    TableQuery& in(QString column, QStringList values);
    TableQuery& order(QString column, bool descending, bool nullsLast);
    TableQuery& limit(int rows);

    [[nodiscard]] const QString& table() const { return m_table; }
    // The query string after "?", every part percent-encoded.
    [[nodiscard]] QByteArray encodedQuery() const;

private:
    struct Filter {
        QString column;
        QString expression;
    };
    struct Order {
        QString column;
        bool descending = false;
        bool nullsLast = false;
    };

    QString m_table;
    QString m_columns = QStringLiteral("*");
    std::vector<Filter> m_filters;
    std::optional<Order> m_order;
    std::optional<int> m_limit;
};

// An in-list item in the service's quoting: always double-quoted, with backslash and quote escaped.
[[nodiscard]] QString quotedListItem(const QString& value);

}  // namespace orsel
