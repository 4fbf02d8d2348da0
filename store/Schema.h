#pragma once

#include "store/ConnectionSettings.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QSqlDatabase;

// The tables as data: each table's id column and its other columns in table order, the
// order in which every insert supplies them. The DDL of each backend is made from this.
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

// The statements that create every table and index that does not exist yet.
QStringList createStatements(Backend backend);

// Creates what is missing and gives an empty version table the program's version, so
// that a first start on an empty database works. Safe to run from several clients at
// once. Returns the driver's error text on failure, nothing on success.
std::optional<QString> ensure(QSqlDatabase& db, Backend backend, const QString& programVersion);

} // namespace Schema
