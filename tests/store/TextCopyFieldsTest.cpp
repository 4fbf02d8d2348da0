#include "store/TextCopyFields.h"

#include <QByteArray>
#include <QList>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The message in a buffer of exactly its size, so that the address sanitizer sees a read
// past its end.
struct Exact {
    explicit Exact(const QByteArray& bytes)
        : size(bytes.size())
        , data(new char[size_t(std::max<qsizetype>(size, 1))])
    {
        std::copy(bytes.begin(), bytes.end(), data.get());
    }
    qsizetype size;
    std::unique_ptr<char[]> data;
};

// The fields of a row as texts, NULL as "<null>"; nothing when the row is unreadable.
std::optional<QList<QByteArray>> fieldsOf(const QByteArray& message)
{
    Exact exact(message);
    TextCopyFields fields;
    if (fields.read(exact.data.get(), exact.size) != TextCopyFields::Message::Row)
        return std::nullopt;
    QList<QByteArray> texts;
    for (const TextCopyFields::Field& f : fields.fields())
        texts << (f.length < 0 ? QByteArray("<null>") : QByteArray(f.data, f.length));
    return texts;
}

TEST(TextCopyFieldsTest, SplitsARowAndUndoesEveryEscapeOfTheFormat)
{
    const struct {
        QByteArray message;
        QList<QByteArray> fields;
    } cases[] = {
        {"42\tabc\t\\N\n", {"42", "abc", "<null>"}},
        {"\t\n", {"", ""}},
        {"\n", {""}},
        {"a\\tb\\nc\\rd\\\\e\n", {"a\tb\nc\rd\\e"}},
        {"\\b\\f\\v\n", {"\b\f\v"}},
        // A backslash written before a plain character stands for it; "\N" inside a longer
        // field, or escaped, is a text.
        {"\\x\\N1\t\\\\N\n", {"xN1", "\\N"}},
        {QByteArray("\xe6\x97\xba\t\x01\n"), {QByteArray("\xe6\x97\xba"), QByteArray("\x01")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(fieldsOf(c.message), c.fields);
    }
}

TEST(TextCopyFieldsTest, ACutOrBadlyEscapedMessageIsUnreadable)
{
    for (const QByteArray& message : {QByteArray(), QByteArray("42\tabc"), QByteArray("abc\\\n"),
                                      QByteArray("\\"), QByteArray("a\\")}) {
        SCOPED_TRACE(message.toStdString());
        EXPECT_EQ(fieldsOf(message), std::nullopt);
    }
}

TEST(TextCopyFieldsTest, AnIntegerIsReadOnlyWhenItIsOneAndFitsThirtyTwoBits)
{
    const struct {
        QByteArray text;
        std::optional<qint32> value;
    } cases[] = {
        {"0", 0},
        {"-7", -7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"99999999999", std::nullopt},
        {"123456789012", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"1.5", std::nullopt},
        {" 1", std::nullopt},
        {"１", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(TextCopyFields::integer({c.text.constData(), qint32(c.text.size())}), c.value);
    }
    EXPECT_EQ(TextCopyFields::integer({nullptr, -1}), std::nullopt);
}

} // namespace
