#pragma once

#include <QtGlobal>
#include <vector>

// Splits the messages of a PostgreSQL binary COPY stream into the fields of their rows. The
// first message starts with the stream's header; a message whose field count is negative is
// the trailer. Every length is checked against the message before a byte of it is read, so
// a cut or lying message is refused and never read past its end.
class BinaryCopyFields {
public:
    struct Field {
        const char* data; // into the message given to read()
        qint32 length;    // -1: NULL
    };

    enum class Message {
        Row,       // fields() holds the row's fields
        NoRow,     // a header alone, or the trailer: nothing to read in it
        Unreadable // cut short, or a length that does not fit the message
    };

    Message read(const char* message, qsizetype size);
    // The fields of the last row read; valid while its message is.
    const std::vector<Field>& fields() const { return m_fields; }

private:
    bool m_headerRead = false;
    std::vector<Field> m_fields;
};
