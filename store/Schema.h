#pragma once

#include "store/ConnectionSettings.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QSqlDatabase;

// The tables as data: each table's id column and its other columns in table order, the
// order in which every insert supplies them. The DDL of each backend is made from this.
// A record kind's table is made from the fields of its record (store/RecordTables.h).
namespace Schema {

enum class ColumnType { Integer, Text };

struct Column {
    QString name;
    ColumnType type;
};

struct Table {
    QString name;
    QString idColumn; // assigned by the database; empty for the tables without one
    std::vector<Column> columns;
    bool ownedByAccount; // carries SortId

    QStringList columnNames() const;
};

struct Index {
    QString table;
    QStringList columns;
    bool unique;
};

const std::vector<Table>& tables();
const Table& table(const QString& name);
const std::vector<Index>& indexes();

// Looks the tables and indexes up and creates only those that are missing, and gives an
// empty version table the program's version, so that a first start on an empty database
// works. When nothing is missing it only reads, so a login with row rights alone passes.
// Safe to run from several clients at once. Returns the driver's error text on failure,
// nothing on success.
std::optional<QString> ensure(QSqlDatabase& db, Backend backend, const QString& programVersion);

} // namespace Schema
