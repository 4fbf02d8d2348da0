#include "store/TextCopyFields.h"

#include <limits>

namespace {

// What a backslash followed by c stands for; the format writes these for control
// characters, and a backslash before any other character stands for that character.
char unescaped(char c)
{
    switch (c) {
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    default:
        return c;
    }
}

} // namespace

TextCopyFields::Message TextCopyFields::read(char* message, qsizetype size)
{
    m_fields.clear();
    if (size < 1 || message[size - 1] != '\n')
        return Message::Unreadable;
    const char* in = message;
    const char* const end = message + size - 1;
    char* out = message;
    char* fieldStart = message;
    const char* written = message; // where the field starts as the server wrote it
    bool null = false;
    for (;;) {
        if (in == end || *in == '\t') {
            m_fields.push_back({fieldStart, null ? -1 : qint32(out - fieldStart)});
            if (in == end)
                return Message::Row;
            written = ++in;
            fieldStart = out;
            null = false;
            continue;
        }
        if (*in != '\\') {
            *out++ = *in++;
            continue;
        }
        if (end - in < 2)
            return Message::Unreadable;
        // "\N" is NULL when it is the whole field, and an N anywhere else.
        null = in == written && in[1] == 'N' && (end - in == 2 || in[2] == '\t');
        *out++ = unescaped(in[1]);
        in += 2;
    }
}

std::optional<qint32> TextCopyFields::integer(const Field& field)
{
    if (field.length <= 0 || field.length > 11)
        return std::nullopt;
    const char* at = field.data;
    const char* const end = field.data + field.length;
    const bool negative = *at == '-';
    if (negative && ++at == end)
        return std::nullopt;
    qint64 value = 0;
    for (; at != end; ++at) {
        if (*at < '0' || *at > '9')
            return std::nullopt;
        value = value * 10 + (*at - '0');
    }
    value = negative ? -value : value;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}
