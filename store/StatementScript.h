#pragma once

#include <QString>
#include <QStringList>

class QSqlQuery;

// Runs statements that take no values, one after the other, until one fails: DDL, GRANT
// and PRAGMA, which cannot be prepared. Every name in them is the program's own or quoted
// by the server. False, with the database's words in error, at the first failure.
bool runStatements(QSqlQuery& query, const QStringList& statements, QString* error);
