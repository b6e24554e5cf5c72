/*
 * Builds the query string of a table read in two stages: the chained setters store columns,
 * filters, order and limit as plain text, and encodedQuery() percent-encodes both sides of each
 * pair when it joins them. Filters add up over repeated calls, while a later select(), order() or
 * limit() replaces the earlier one.
 */
#include "core/backend/table_query.h"

#include <QUrl>

namespace orsel {

QString quotedListItem(const QString& value)
{
    QString escaped = value;
    // Backslashes go first: escaped after the quotes, the backslash just put before a quote would
    // itself be doubled and the quote would end the item early. The value a"b becomes "a\"b".
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

TableQuery& TableQuery::select(QString columns)
{
    m_columns = std::move(columns);
    return *this;
}

TableQuery& TableQuery::eq(QString column, QString value)
{
    // Everything after "eq." is the value, so it needs encoding but no quoting.
    m_filters.push_back({std::move(column), QStringLiteral("eq.") + value});
    return *this;
}

TableQuery& TableQuery::in(QString column, QStringList values)
{
    // An empty list still adds a filter, with the expression "in.()". The commas that join the
    // items stay outside the quotes, so a comma within a value does not split it.
    QStringList items;
    items.reserve(values.size());
    for (const QString& value : values)
        items.append(quotedListItem(value));
    m_filters.push_back({std::move(column), QStringLiteral("in.(") + items.join(QLatin1Char(',')) + QLatin1Char(')')});
    return *this;
}

TableQuery& TableQuery::order(QString column, bool descending, bool nullsLast)
{
    m_order = Order{std::move(column), descending, nullsLast};
    return *this;
}

TableQuery& TableQuery::limit(int rows)
{
    m_limit = rows;
    return *this;
}

QByteArray TableQuery::encodedQuery() const
{
    QList<QByteArray> parts;
    const auto add = [&parts](const QString& key, const QString& value) {
        parts.append(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
    };
    add(QStringLiteral("select"), m_columns);
    for (const Filter& filter : m_filters)
        add(filter.column, filter.expression);
    if (m_order) {
        add(QStringLiteral("order"),
            m_order->column + (m_order->descending ? QStringLiteral(".desc") : QStringLiteral(".asc")) +
                (m_order->nullsLast ? QStringLiteral(".nullslast") : QStringLiteral(".nullsfirst")));
    }
    if (m_limit)
        add(QStringLiteral("limit"), QString::number(*m_limit));
    return parts.join('&');
}

}  // namespace orsel
