/*
 * Feeds BinaryCopyFields hand-built messages of PostgreSQL's binary COPY format and checks how it
 * splits them into fields or refuses them. Small helpers build the big-endian numbers, Exact holds
 * each message in its own heap buffer, and readAll passes a sequence to one reader, which has to
 * remember between messages that the header is behind it.
 */
#include "store/BinaryCopyFields.h"

#include <QByteArray>
#include <QList>
#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>

namespace {

QByteArray int16(qint16 v)
{
    QByteArray b(2, '\0');
    qToBigEndian(v, b.data());
    return b;
}

QByteArray int32(qint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// The literal spells ten bytes; the length of 11 takes in its terminating NUL, which is the last
// byte of the signature. Flags and extension length follow, 19 bytes in all.
const QByteArray kHeader = QByteArray("PGCOPY\n\377\r\n", 11) + int32(0) + int32(0);

// A row of an integer, a text and a NULL, as the server sends it.
const QByteArray kRow = int16(3) + int32(4) + int32(42) + int32(3) + QByteArray("abc") + int32(-1);

// The message in a buffer of exactly its size, so that the address sanitizer sees a read
// past its end.
struct Exact {
    explicit Exact(const QByteArray& bytes)
        : size(bytes.size())
        , data(new char[size_t(std::max<qsizetype>(size, 1))])
    {
        std::copy(bytes.begin(), bytes.end(), data.get());
    }
    // Must stay declared before data: members are initialized in this order, and the allocation
    // reads size.
    qsizetype size;
    std::unique_ptr<char[]> data;
};

// Stops at the first unreadable message, so a later one cannot hide it. Each buffer is freed
// before the next message is read, so callers look at the outcome only, not at the fields.
BinaryCopyFields::Message readAll(BinaryCopyFields& fields, const QList<QByteArray>& messages)
{
    BinaryCopyFields::Message last = BinaryCopyFields::Message::NoRow;
    for (const QByteArray& m : messages) {
        const Exact exact(m);
        last = fields.read(exact.data.get(), exact.size);
        if (last == BinaryCopyFields::Message::Unreadable)
            break;
    }
    return last;
}

TEST(BinaryCopyFieldsTest, ReadsTheHeaderRowsAndTrailer)
{
    BinaryCopyFields fields;
    const Exact first(kHeader + kRow);
    ASSERT_EQ(fields.read(first.data.get(), first.size), BinaryCopyFields::Message::Row);
    ASSERT_EQ(fields.fields().size(), 3u);
    EXPECT_EQ(fields.fields()[0].length, 4);
    EXPECT_EQ(qFromBigEndian<qint32>(fields.fields()[0].data), 42);
    EXPECT_EQ(QByteArray(fields.fields()[1].data, fields.fields()[1].length), QByteArray("abc"));
    EXPECT_EQ(fields.fields()[2].length, -1);

    // No header this time: it comes once, before the first row.
    const Exact second(kRow);
    EXPECT_EQ(fields.read(second.data.get(), second.size), BinaryCopyFields::Message::Row);
    const Exact trailer(int16(-1));
    EXPECT_EQ(fields.read(trailer.data.get(), trailer.size), BinaryCopyFields::Message::NoRow);

    BinaryCopyFields headerAlone;
    EXPECT_EQ(readAll(headerAlone, {kHeader, kRow}), BinaryCopyFields::Message::Row);
}

TEST(BinaryCopyFieldsTest, ACutOrLyingMessageIsUnreadable)
{
    const QByteArray withExtension = QByteArray("PGCOPY\n\377\r\n", 11) + int32(0) + int32(4) + "ext!";
    // The test above shows that kHeader alone is accepted, so where it comes first the refusal is
    // earned by the second message. Each such message breaks one rule: kRow.mid(2), for instance,
    // drops the count of 3 and puts 4 in its place, so the fourth length is missing. The length
    // 0x7fffffff would overflow a 32-bit sum with the read position.
    const struct {
        const char* what;
        QList<QByteArray> messages;
    } cases[] = {
        {"the last field one byte short", {kHeader, int16(2) + int32(4) + int32(42) + int32(3) + "ab"}},
        {"an integer one byte short", {kHeader, int16(1) + int32(4) + "abc"}},
        {"a length cut after two of its bytes", {kHeader, int16(2) + int32(4) + int32(7) + int32(4).left(2)}},
        {"a length one byte short", {kHeader, int16(2) + int32(4) + int32(7) + int32(4).left(3)}},
        {"a field count cut", {kHeader, int16(1).left(1)}},
        {"more fields counted than sent", {kHeader, int16(4) + kRow.mid(2)}},
        {"a length below NULL's", {kHeader, int16(1) + int32(-2)}},
        {"a length past the message", {kHeader, int16(1) + int32(0x7fffffff) + "x"}},
        {"the signature cut", {kHeader.left(6)}},
        {"the header's flags cut", {kHeader.left(13)}},
        {"the extension cut by one byte", {withExtension.chopped(1)}},
        {"a wrong signature", {QByteArray("PGCOPY\n\377\r\1", 11) + int32(0) + int32(0)}},
        {"an empty message first", {QByteArray()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new reader for each case, since one that had already taken a header would not expect
        // another.
        BinaryCopyFields fields;
        EXPECT_EQ(readAll(fields, c.messages), BinaryCopyFields::Message::Unreadable);
    }
    // The extension is skipped when it is whole.
    BinaryCopyFields fields;
    EXPECT_EQ(readAll(fields, {withExtension, kRow}), BinaryCopyFields::Message::Row);
}

} // namespace
