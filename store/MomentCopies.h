#pragma once

#include "store/LibpqStatements.h"

#include <QString>
#include <QStringList>
#include <optional>

// Reads an account from a shared server as of one moment in two round trips, whatever the
// number of its statements: the first opens a read-only transaction, takes its snapshot,
// reads the change log's newest position and hands the account's id to the session; the
// second is one query of every statement, each answering in turn, and the COMMIT that ends
// them. Over a slow link a load then costs its bytes, not a wait per table.
class MomentCopies {
public:
    // The statements read the account's id where they have "?". A count, when given, goes
    // with the first trip, binding the account's id at each "?"; when it fails the load
    // goes on without it.
    MomentCopies(PGconn* connection, qint32 account, const QStringList& statements, const QString& count = {});
    // Drains what was not read and leaves the connection idle, outside any transaction.
    ~MomentCopies();
    MomentCopies(const MomentCopies&) = delete;
    MomentCopies& operator=(const MomentCopies&) = delete;

    // The newest position of the account's change log as of the moment; nothing when the
    // transaction could not begin or the statements could not be sent.
    const std::optional<qint64>& position() const { return m_position; }
    QString error() const { return m_error; }
    // What the count answered.
    std::optional<qint64> counted() const { return m_counted; }

    // The next statement's result: its rows, or the start of its COPY stream, which the
    // caller reads to its end before asking for the next.
    LibpqResult next();
    // Whether the transaction committed after every statement was read; false with the
    // server's words in error() otherwise.
    bool committed();

private:
    bool begin(qint32 account, const QString& count);
    void fail(const PGresult* result);

    PGconn* m_connection;
    std::optional<qint64> m_position;
    std::optional<qint64> m_counted;
    QString m_error;
    bool m_sent = false;
};
