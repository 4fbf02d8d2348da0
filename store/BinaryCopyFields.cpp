/*
 * Walks one message with a cursor that moves on only when the bytes asked for are there. The
 * stream's first message must be the first one read, since that call consumes the header; a later
 * call starts at the row's field count. The fields point into the caller's buffer and nothing is
 * copied.
 */
#include "store/BinaryCopyFields.h"

#include <QtEndian>
#include <cstring>
#include <utility>

namespace {

// What a binary COPY stream starts with: its signature, flags and the length of an
// extension that follows.
constexpr char kSignature[] = "PGCOPY\n\377\r\n";
constexpr qsizetype kSignatureSize = sizeof(kSignature); // with its zero byte

} // namespace

BinaryCopyFields::Message BinaryCopyFields::read(const char* message, qsizetype size)
{
    const char* at = message;
    const char* const end = message + size;
    const auto take = [&](qsizetype bytes) -> const char* {
        if (bytes < 0 || end - at < bytes)
            return nullptr;
        return std::exchange(at, at + bytes);
    };
    if (!m_headerRead) {
        // Eleven signature bytes, then four of flags, which are not looked at, and four holding
        // the extension's length, which is skipped.
        const char* signature = take(kSignatureSize);
        const char* flagsThenExtension = take(8);
        if (!signature || std::memcmp(signature, kSignature, size_t(kSignatureSize)) != 0 || !flagsThenExtension ||
            !take(qFromBigEndian<qint32>(flagsThenExtension + 4)))
            return Message::Unreadable;
        m_headerRead = true;
        if (at == end)
            return Message::NoRow;
    }
    const char* count = take(2);
    if (!count)
        return Message::Unreadable;
    const qint16 fields = qFromBigEndian<qint16>(count);
    if (fields < 0)
        return Message::NoRow;
    m_fields.clear();
    for (qint16 n = 0; n < fields; ++n) {
        const char* length = take(4);
        if (!length)
            return Message::Unreadable;
        Field field{nullptr, qFromBigEndian<qint32>(length)};
        // NULL takes no bytes and leaves data null; a length of 0 is an empty value, not NULL.
        if (field.length < -1 || (field.length >= 0 && !(field.data = take(field.length))))
            return Message::Unreadable;
        m_fields.push_back(field);
    }
    return Message::Row;
}
