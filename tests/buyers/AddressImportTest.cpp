/*
 * Checks AddressImport::importLine in two ways: on a table of lines with results worked out by
 * hand, and on 100000 generated lines against importedByPieces, a second implementation of the
 * same rules. Both tests compare the text describe() makes of a whole result, so one comparison
 * covers the message and all six fields. A field that was never set counts as different from one
 * set to an empty string.
 */
#include "buyers/AddressImport.h"

#include <QStringList>
#include <array>
#include <gtest/gtest.h>
#include <random>

namespace {

using AddressImport::Message;
using AddressImport::Result;

// nullptr becomes an unset field, while "" becomes a field set to empty. Entries omitted from a
// case's array are nullptr, so {} expects all six fields to be left alone.
std::optional<QString> field(const char* utf8)
{
    return utf8 ? std::optional<QString>(QString::fromUtf8(utf8)) : std::nullopt;
}

// Every field of a result, so that a difference shows which field it is in.
std::string describe(const Result& result)
{
    // The quotes keep an empty field, shown as "", apart from an unset one.
    const auto shown = [](const std::optional<QString>& f) {
        return f ? "\"" + f->toStdString() + "\"" : std::string("(unset)");
    };
    return "message " + std::to_string(int(result.message)) + ", XingMing " + shown(result.XingMing) + ", ShouJi " +
           shown(result.ShouJi) + ", Sheng " + shown(result.Sheng) + ", Shi " + shown(result.Shi) + ", Qu " +
           shown(result.Qu) + ", XiangXi " + shown(result.XiangXi);
}

TEST(AddressImportTest, ALineFillsTheFieldsItsCommasAndSpacesSeparate)
{
    // A line needs three commas with text in each of the first three pieces; whatever follows the
    // third comma is ignored. The address is cut at its first three spaces, so "c d e f  g" gives
    // c, d, e and "f  g" with its double space intact. With fewer spaces the last word goes to
    // XiangXi and the parts in between become empty.
    const struct {
        const char* line;
        Message message;
        // XingMing, ShouJi, Sheng, Shi, Qu, XiangXi; nullptr where the line leaves the field alone
        std::array<const char*, 6> filled;
    } cases[] = {
        {"李四，15888888888，广东省 广州市 番禺区 岭南大道321号 ，330006  ",
         Message::None,
         {"李四", "15888888888", "广东省", "广州市", "番禺区", "岭南大道321号 "}},
        {"李四,15888888888，广东省 广州市 番禺区 岭南大道321号,330006",
         Message::None,
         {"李四", "15888888888", "广东省", "广州市", "番禺区", "岭南大道321号"}},
        {"李四,15888888888,广东省广州市番禺区岭南大道321号,330006",
         Message::None,
         {"李四", "15888888888", "", "", "", "广东省广州市番禺区岭南大道321号"}},
        {"李四，158，广东省 广州市番禺区岭南大道321号，",
         Message::None,
         {"李四", "158", "广东省", "", "", "广州市番禺区岭南大道321号"}},
        {"李四，158，广东省 广州市 番禺区，", Message::None, {"李四", "158", "广东省", "广州市", "", "番禺区"}},
        {"李四，158，广东省 广州市 番禺区 ，", Message::None, {"李四", "158", "广东省", "广州市", "番禺区", ""}},
        {"a,b,c d e f  g,h,i", Message::None, {"a", "b", "c", "d", "e", "f  g"}},
        {" 李四 ,158 ,广东省 广州市 番禺区 路 ,",
         Message::None,
         {" 李四 ", "158 ", "广东省", "广州市", "番禺区", "路 "}},
        {"李四，15888888888，广东省 广州市 番禺区 岭南大道321号", Message::Format, {}},
        {"，15888888888，广东省 广州市 番禺区 岭南大道321号，330006", Message::Format, {}},
        {"李四，，广东省 广州市 番禺区 岭南大道321号，330006", Message::Format, {}},
        {"李四，15888888888，，330006", Message::Format, {}},
        {"李四 15888888888 广东省 广州市", Message::Format, {}},
        {"", Message::Format, {}},
        {"李四，15888888888， 广东省 广州市 番禺区 岭南大道321号，330006", Message::Split, {"李四", "15888888888"}},
        {"李四，158，广东省  广州市 番禺区 路，", Message::Split, {"李四", "158", "广东省"}},
        {"李四，158，广东省 广州市  番禺区 路，", Message::Split, {"李四", "158", "广东省", "广州市"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Result expected;
        expected.message = c.message;
        expected.XingMing = field(c.filled[0]);
        expected.ShouJi = field(c.filled[1]);
        expected.Sheng = field(c.filled[2]);
        expected.Shi = field(c.filled[3]);
        expected.Qu = field(c.filled[4]);
        expected.XiangXi = field(c.filled[5]);
        EXPECT_EQ(describe(AddressImport::importLine(QString::fromUtf8(c.line))), describe(expected));
    }
}

// The import worked out another way: cut the whole line at every comma and the address at
// every space, then read the pieces by position.
Result importedByPieces(const QString& line)
{
    Result result;
    // Turns the full-width comma into the plain one so that a single split handles both. The copy
    // is needed because replace() works in place.
    const QStringList segments = QString(line).replace(QChar(0xFF0C), QChar(u',')).split(u',');
    // Four segments mean three commas. The fourth may be empty, so a line can end in its third
    // comma.
    if (segments.size() < 4 || segments[0].isEmpty() || segments[1].isEmpty() || segments[2].isEmpty()) {
        result.message = Message::Format;
        return result;
    }
    result.XingMing = segments[0];
    result.ShouJi = segments[1];
    const QStringList words = segments[2].split(u' ');
    // Counted in spaces, not words, because the last word has no space after it and belongs to
    // XiangXi. For "x y" that is one space: Sheng is x, Shi and Qu are empty, XiangXi is y.
    const qsizetype spaces = words.size() - 1;
    const std::array<std::optional<QString>*, 3> parts = {&result.Sheng, &result.Shi, &result.Qu};
    for (qsizetype k = 0; k < 3; ++k) {
        // An empty word before a space means a leading or doubled space. The return keeps the
        // fields already filled, as the import does.
        if (k < spaces && words[k].isEmpty()) {
            result.message = Message::Split;
            return result;
        }
        *parts[size_t(k)] = k < spaces ? words[k] : QString();
    }
    // With three or more spaces this rejoins everything from the fourth word on, and the join
    // restores doubled spaces.
    result.XiangXi = words.mid(std::min<qsizetype>(3, spaces)).join(u' ');
    return result;
}

// Pasted lines of every shape: Chinese, Latin and digits, both commas, single and double
// spaces, a character outside the basic plane, empty segments and segments of hundreds of
// characters.
class LineGenerator {
public:
    QString line()
    {
        QString text;
        // Zero segments gives an empty line, and fewer than four often leaves too few commas,
        // which feeds the Format outcome.
        const int segments = pick(0, 6);
        for (int s = 0; s < segments; ++s) {
            if (s > 0)
                text += pick(0, 1) ? u',' : u'，';
            text += segment();
        }
        return text;
    }

private:
    QString segment()
    {
        static const QString letters = QStringLiteral("李四广东省州市番禺区岭南大道号abcXYZ0123456789-#");
        // About one segment in twenty is long, the others have at most 12 draws and may be empty.
        const int length = pick(0, 19) == 0 ? pick(100, 900) : pick(0, 12);
        QString text;
        for (int i = 0; i < length; ++i) {
            // Of 20 equally likely values, four give a space, one an emoji, one a comma and the
            // other 14 a letter. The emoji takes two QChars, and a comma drawn here splits the
            // segment further.
            const int kind = pick(0, 19);
            if (kind < 4)
                text += u' ';
            else if (kind == 4)
                text += QStringLiteral("😀");
            else if (kind == 5)
                text += pick(0, 1) ? u',' : u'，';
            else
                text += letters.at(pick(0, int(letters.size()) - 1));
        }
        return text;
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    // The fixed seed repeats the same lines on each run with the same standard library, so a
    // reported line number can be found again.
    std::mt19937 m_random{20240611};
};

TEST(AddressImportTest, GeneratedLinesFillExactlyThePiecesBetweenTheirSeparators)
{
    LineGenerator generator;
    // Indexed by the numeric value of Message, which must stay within 0 to 2.
    std::array<int, 3> messages{};
    for (int i = 0; i < 100000; ++i) {
        const QString line = generator.line();
        const Result imported = AddressImport::importLine(line);
        ASSERT_EQ(describe(imported), describe(importedByPieces(line))) << "line " << i << ": " << line.toStdString();
        ++messages[size_t(imported.message)];
    }
    // Every outcome has to be well represented for the comparison to mean something.
    for (int seen : messages)
        EXPECT_GT(seen, 5000);
}

} // namespace
