#pragma once

#include "platform/TextCut.h"
#include "store/RecordTables.h"
#include "store/TextArena.h"

#include <QList>
#include <QSqlDatabase>
#include <QtEndian>
#include <libpq-fe.h>
#include <vector>

// The libpq connection under an open connection of the Qt driver; null on another backend.
PGconn* postgresHandle(const QSqlDatabase& db);

// One query read straight through libpq into records, row by row in binary form: a loader
// of a million rows would otherwise spend most of its time on a QVariant per value and a
// QString per text. The query selects the record's columns in the order of its record
// table (integers as INTEGER); its values, bound as parameters, are integers. Texts go into
// a TextArena and are cut to their field as every writer cuts them; a NULL leaves the
// record's default.
class PostgresRows {
public:
    // A count on the server reads the rows once more: cheaper to grow the list.
    static constexpr bool kCountsCheaply = false;

    PostgresRows(PGconn* connection, const QString& sql, const QList<qint32>& values);
    // Reads what is left of the answer, so the connection is free for the next statement.
    ~PostgresRows();
    PostgresRows(const PostgresRows&) = delete;
    PostgresRows& operator=(const PostgresRows&) = delete;

    bool prepared() const { return m_sent; }
    // The integer (a count) in the first column of the first row, 0 when there is none.
    qint64 firstInteger();
    // The server's words for why the statement failed.
    QString error() const { return m_error; }

    // Appends every row to into, calling rowRead after each; false when the statement
    // failed or a row could not be read (into then holds the rows before it).
    template <typename Record, typename RowRead>
    bool readInto(QList<Record>& into, TextArena& texts, RowRead rowRead);

private:
    // The next row, or null at the end or on failure; owned by this reader until the next.
    PGresult* nextRow();
    void appendText(const char* utf8, int bytes);

    PGconn* m_connection;
    PGresult* m_row = nullptr;
    bool m_sent = false;
    QString m_error;
    std::vector<char16_t> m_utf16; // a text on its way from UTF-8 into the arena
};

template <typename Record, typename RowRead>
bool PostgresRows::readInto(QList<Record>& into, TextArena& texts, RowRead rowRead)
{
    const std::vector<FieldMap<Record>>& fields = recordTable<Record>().fields;
    while (PGresult* row = nextRow()) {
        Record& record = into.emplace_back();
        const int columns = std::min(int(fields.size()), PQnfields(row));
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(row, 0, c))
                continue;
            const FieldMap<Record>& f = fields[size_t(c)];
            const char* value = PQgetvalue(row, 0, c);
            if (f.setInt) {
                f.setInt(record, qFromBigEndian<qint32>(value));
            } else {
                appendText(value, PQgetlength(row, 0, c));
                f.setText(record, texts.text(m_utf16.data(), keptLength(m_utf16.data(), qsizetype(m_utf16.size()),
                                                                        f.maxLength)));
            }
        }
        rowRead();
    }
    return m_error.isEmpty();
}
