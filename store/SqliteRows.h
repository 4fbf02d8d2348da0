#pragma once

#include "platform/TextCut.h"
#include "store/RecordTables.h"
#include "store/TextArena.h"
#include "store/Utf8Texts.h"

#include <QList>
#include <QSqlDatabase>
#include <sqlite3.h>

// The SQLite handle under an open connection of the Qt driver; null on another backend.
sqlite3* sqliteHandle(const QSqlDatabase& db);

// One query read straight through the SQLite C API into records: a loader of a million rows
// would otherwise spend most of its time on a QVariant per value and a QString per text.
// The query selects the record's columns in the order of its record table; its values are
// integers. Texts go into a TextArena and are cut to their field as every writer cuts them;
// a NULL leaves the record's default.
class SqliteRows {
public:
    // SQLite counts a table's rows on its index, cheaper than growing the list.
    static constexpr bool kCountsCheaply = true;

    SqliteRows(sqlite3* db, const QString& sql, const QList<qint32>& values);
    ~SqliteRows();
    SqliteRows(const SqliteRows&) = delete;
    SqliteRows& operator=(const SqliteRows&) = delete;

    bool prepared() const { return m_statement != nullptr; }
    // The integer in the first column of the first row, 0 when there is none.
    qint64 firstInteger();
    // SQLite's words for why the statement could not be prepared or read to its end.
    QString error() const;

    // Appends every row to into, calling rowRead after each; false when a row could not be
    // read (into then holds the rows before it).
    template <typename List, typename RowRead>
    bool readInto(List& into, TextArena& texts, RowRead rowRead);

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
    // Texts are read as the UTF-8 they are stored as: SQLite's own UTF-16 turns U+FFFE into
    // U+FFFD.
    Utf8Texts m_utf8;
};

template <typename List, typename RowRead>
bool SqliteRows::readInto(List& into, TextArena& texts, RowRead rowRead)
{
    using Record = typename List::value_type;
    const std::vector<FieldMap<Record>>& fields = recordTable<Record>().fields;
    const int columns = std::min(int(fields.size()), sqlite3_column_count(m_statement));
    int step;
    while ((step = sqlite3_step(m_statement)) == SQLITE_ROW) {
        Record& record = into.emplace_back();
        for (int c = 0; c < columns; ++c) {
            // One look-up of the column's value serves both its type and its content.
            sqlite3_value* value = sqlite3_column_value(m_statement, c);
            if (sqlite3_value_type(value) == SQLITE_NULL)
                continue;
            const FieldMap<Record>& f = fields[size_t(c)];
            if (f.setInt) {
                f.setInt(record, sqlite3_value_int(value));
            } else {
                const auto* utf8 = reinterpret_cast<const char*>(sqlite3_value_text(value));
                const std::u16string_view text = m_utf8.decode(utf8, sqlite3_value_bytes(value));
                f.setText(record,
                          texts.text(text.data(), keptLength(text.data(), qsizetype(text.size()), f.maxLength)));
            }
        }
        rowRead();
    }
    return step == SQLITE_DONE;
}
