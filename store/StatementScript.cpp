/*
 * Executes statements in order on one query; those that ran before a failure are not undone here.
 */
#include "store/StatementScript.h"

#include <QSqlError>
#include <QSqlQuery>

bool runStatements(QSqlQuery& query, const QStringList& statements, QString* error)
{
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            *error = query.lastError().text();
            return false;
        }
    }
    return true;
}
