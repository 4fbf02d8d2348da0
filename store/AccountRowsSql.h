#pragma once

#include "store/ConnectionSettings.h"
#include "store/RecordTables.h"

#include <QString>
#include <optional>

// The account's rows of a table, with further conditions, in id order; read through Qt on
// a backend, or else straight.
template <typename Record>
QString selectSql(const QString& condition, std::optional<Backend> throughQt = std::nullopt)
{
    const RecordTable<Record>& t = recordTable<Record>();
    return QStringLiteral("SELECT %1 FROM %2 WHERE SortId = ?%3 ORDER BY %4")
        .arg(throughQt ? t.columnList(*throughQt) : t.columnList(), t.table, condition, t.idColumn);
}

template <typename Record>
QString rowCountSql(const QString& condition)
{
    return QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SortId = ?%2").arg(recordTable<Record>().table, condition);
}
