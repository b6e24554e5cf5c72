#pragma once

#include "core/database/database_error.h"
#include "core/database/field.h"
#include "core/database/sql_value.h"
#include "core/json/json.h"
#include "core/time/date_time.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <optional>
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
    return value.millisecondsSinceEpoch();
}
template <typename T> Json jsonValue(const std::optional<T>& value)
{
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
    return qHashMulti(seed, value.microsecondsSinceEpoch(), value.isUtc());
}
template <typename T> size_t hashValue(const std::optional<T>& value, size_t seed)
{
    return value ? hashValue(*value, seed ^ 0x9e3779b9u) : ::qHash(0, seed);
}

using ColumnValues = std::vector<std::pair<QString, SqlValue>>;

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

}  // namespace orsel::record
