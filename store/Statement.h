#pragma once

#include "store/DatabaseConnection.h"

#include <QSqlQuery>
#include <QVariantList>

// One SQL statement with its values bound as parameters, read forward only.
class Statement {
public:
    Statement(DatabaseConnection& connection, QString sql, QVariantList values);

    bool exec();
    QSqlQuery& query() { return m_query; }
    // The database's own description of why the statement failed; on a connection that
    // never opened or was lost, that it is not connected and why.
    QString description() const;
    // Shows the description, unless the connection never opened (see DatabaseConnection).
    void reportFailure() const;

private:
    DatabaseConnection& m_connection;
    QSqlQuery m_query;
    QString m_sql;
    QVariantList m_values;
};
