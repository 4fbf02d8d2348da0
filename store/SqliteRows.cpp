/*
 * Takes the raw SQLite handle out of Qt's driver and runs one statement on it, prepared and bound
 * on construction and finalized on destruction.
 */
#include "store/SqliteRows.h"

#include <QSqlDriver>

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The cast below reads the variant's bytes as a sqlite3*, which holds only for this type name.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

SqliteRows::SqliteRows(sqlite3* db, const QString& sql, const QList<qint32>& values)
    : m_db(db)
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        return;
    }
    // SQLite numbers parameters from 1, so values[0] goes to parameter 1.
    for (qsizetype i = 0; i < values.size(); ++i)
        sqlite3_bind_int(m_statement, int(i + 1), values[i]);
}

SqliteRows::~SqliteRows()
{
    sqlite3_finalize(m_statement);
}

QString SqliteRows::error() const
{
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

qint64 SqliteRows::firstInteger()
{
    // The statement is not reset, so a later readInto on the same object would go on after this
    // row.
    return m_statement && sqlite3_step(m_statement) == SQLITE_ROW ? sqlite3_column_int64(m_statement, 0) : 0;
}
