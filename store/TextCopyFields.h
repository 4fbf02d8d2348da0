#pragma once

#include <QtGlobal>
#include <optional>
#include <vector>

// Splits the rows of a PostgreSQL COPY stream in its text format into their fields, undoing
// the format's backslash escapes in place. Text travels in about half the bytes of the
// binary format, whose every field carries a four-byte length and every integer four
// bytes: over a slow link a load costs its bytes. Each row is one message ending in a
// newline; a message without one, or ending in a lone backslash, is refused, and nothing
// is ever read past a message's end.
class TextCopyFields {
public:
    struct Field {
        const char* data; // into the message given to read()
        qint32 length;    // -1: NULL
    };

    enum class Message {
        Row,       // fields() holds the row's fields
        Unreadable // cut short or badly escaped
    };

    // Rewrites the message where it undoes escapes.
    Message read(char* message, qsizetype size);
    // The fields of the last row read; valid while its message is.
    const std::vector<Field>& fields() const { return m_fields; }

    // The field as a 32-bit integer; nothing for NULL, another text or a wider number.
    static std::optional<qint32> integer(const Field& field);

private:
    std::vector<Field> m_fields;
};
