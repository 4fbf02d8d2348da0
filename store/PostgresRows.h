#pragma once

#include "platform/TextCut.h"
#include "store/RecordTables.h"
#include "store/TextArena.h"
#include "store/TextCopyFields.h"
#include "store/Utf8Texts.h"

#include <QList>
#include <QSqlDatabase>
#include <libpq-fe.h>
#include <vector>

// Fills records from the database's own text of their columns, in the order of their
// record table: integers as INTEGER (a number that does not fit 32 bits is refused), texts
// into a TextArena, cut to their field as every writer cuts them; a NULL leaves the
// record's default.
class RecordFiller {
public:
    template <typename Record>
    bool fill(Record& record, const std::vector<TextCopyFields::Field>& values, TextArena& texts);
    QString error() const { return m_error; }

private:
    QString m_error;
    Utf8Texts m_utf8; // a text on its way from UTF-8 into the arena
};

template <typename Record>
bool RecordFiller::fill(Record& record, const std::vector<TextCopyFields::Field>& values, TextArena& texts)
{
    const std::vector<FieldMap<Record>>& fields = recordTable<Record>().fields;
    const size_t columns = std::min(fields.size(), values.size());
    for (size_t c = 0; c < columns; ++c) {
        const TextCopyFields::Field& value = values[c];
        if (value.length < 0)
            continue;
        const FieldMap<Record>& f = fields[c];
        if (!f.setInt) {
            const std::u16string_view text = m_utf8.decode(value.data, value.length);
            f.setText(record, texts.text(text.data(), keptLength(text.data(), qsizetype(text.size()), f.maxLength)));
        } else if (const std::optional<qint32> number = TextCopyFields::integer(value)) {
            f.setInt(record, *number);
        } else {
            m_error = QStringLiteral("column %1 of %2 is not an integer").arg(c + 1).arg(recordTable<Record>().table);
            return false;
        }
    }
    return true;
}

// The libpq connection under an open connection of the Qt driver; null on another backend.
PGconn* postgresHandle(const QSqlDatabase& db);

// One query read straight through libpq into records, streamed by the server as a COPY in
// its text format: a loader of a million rows would otherwise spend most of its time on a QVariant per
// value and a QString per text, or on a result per row. The query selects the record's
// columns in the order of its record table (integers as INTEGER, and a number that does not
// fit 32 bits fails its table); its values are integers.
// Texts go into a TextArena and are cut to their field as every writer cuts them; a NULL
// leaves the record's default.
class PostgresRows {
public:
    // A count on the server reads the rows once more: cheaper to grow the list.
    static constexpr bool kCountsCheaply = false;

    PostgresRows(PGconn* connection, const QString& sql, const QList<qint32>& values);
    // Reads the stream of a COPY that a query of several statements has begun: its
    // PGRES_COPY_OUT result was taken, and the statements after it are left to the caller.
    struct Begun {};
    PostgresRows(PGconn* connection, Begun);
    // Reads what is left of the stream, so the connection is free for the next statement.
    ~PostgresRows();
    PostgresRows(const PostgresRows&) = delete;
    PostgresRows& operator=(const PostgresRows&) = delete;

    bool prepared() const { return m_copying; }
    // The server's words, or the reader's, for why the rows could not be read.
    QString error() const { return m_error; }

    // Appends every row to into, calling rowRead after each; false when the statement
    // failed or a row could not be read (into then holds the rows before it).
    template <typename List, typename RowRead>
    bool readInto(List& into, TextArena& texts, RowRead rowRead);
    // As readInto, handing every row to place(Record&&), which keeps it where it belongs.
    template <typename Record, typename Place, typename RowRead>
    bool readEach(Place place, TextArena& texts, RowRead rowRead);

private:
    // Splits the stream's next row into m_fields; false at the end or on failure.
    bool nextRow();
    // Ends the stream, taking the server's verdict on the statement.
    void finish();
    void fail(const QString& why);

    PGconn* m_connection;
    bool m_ownsQuery = true; // the stream's statement was the only one, sent here
    bool m_copying = false;
    char* m_message = nullptr; // the row's message, as libpq hands it over
    TextCopyFields m_row;
    QString m_error;
    RecordFiller m_fill;
};

template <typename List, typename RowRead>
bool PostgresRows::readInto(List& into, TextArena& texts, RowRead rowRead)
{
    using Record = typename List::value_type;
    return readEach<Record>([&into](Record&& record) { into.emplace_back(std::move(record)); }, texts, rowRead);
}

template <typename Record, typename Place, typename RowRead>
bool PostgresRows::readEach(Place place, TextArena& texts, RowRead rowRead)
{
    while (nextRow()) {
        Record record;
        if (!m_fill.fill(record, m_row.fields(), texts)) {
            fail(m_fill.error());
            return false;
        }
        place(std::move(record));
        rowRead();
    }
    return m_error.isEmpty();
}
