/*
 * Tests the rules for a buyer's entry without a dialog or a database: cutting long texts, finding
 * duplicates, reading an age and building the record to store. One table, kFields, lists each text
 * field with its limit and warning, and three tests run through it. Its order is part of what is
 * tested, because the warnings must come out in the same order.
 */
#include "buyers/BuyerEntry.h"

#include <gtest/gtest.h>

namespace {

using BuyerEntry::Texts;

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// longestKept is the greatest length left alone, and cutTo is what remains of a longer text, one
// less in every row. A Qu of 31 characters stays whole, while one of 32 becomes 30.
struct FieldCase {
    const char* field;
    BuyerField text;
    int longestKept;
    int cutTo;
    const char* message;
};

// In the order the insert checks them.
const FieldCase kFields[] = {
    {"Qu", BuyerField::Qu, 31, 30, "区不要超过字节"},
    {"Shi", BuyerField::Shi, 31, 30, "市不要超过字节"},
    {"Sheng", BuyerField::Sheng, 31, 30, "省份不要超过字节"},
    {"ShouJi", BuyerField::ShouJi, 31, 30, "手机不要超过字节"},
    {"XingMing", BuyerField::XingMing, 31, 30, "姓名不要超过字节"},
    {"WangWang", BuyerField::WangWang, 49, 48, "旺旺不要超过字节"},
    {"WeiXin", BuyerField::WeiXin, 29, 28, "微信不要超过字节"},
    {"XiangXi", BuyerField::XiangXi, 101, 100, "详细地址不要超过字节"},
    {"BeiZhu", BuyerField::BeiZhu, 299, 298, "备注不要超过字节"},
};

// Lengths count QChars, not encoded bytes: this character is one QChar but three bytes in UTF-8,
// so a limit applied to bytes would fail these tests.
QString ofLength(int length)
{
    return QString(length, QChar(u'字'));
}

TEST(BuyerEntryTest, ATextIsKeptUpToItsFieldsLimitAndCutOneShorterBeyondIt)
{
    for (const FieldCase& f : kFields) {
        SCOPED_TRACE(f.field);
        Texts kept;
        kept[f.text] = ofLength(f.longestKept);
        EXPECT_TRUE(BuyerEntry::cutOverLong(kept).isEmpty());
        EXPECT_EQ(kept[f.text].size(), f.longestKept);

        Texts cut;
        cut[f.text] = ofLength(f.longestKept + 1);
        EXPECT_EQ(BuyerEntry::cutOverLong(cut), QStringList{text(f.message)});
        EXPECT_EQ(cut[f.text].size(), f.cutTo);
    }
}

TEST(BuyerEntryTest, WarningsComeInCheckOrderAndEveryTextIsCut)
{
    Texts texts;
    QStringList expected;
    for (const FieldCase& f : kFields) {
        // 500 is beyond the largest limit, 299, so every field is cut and gives its warning.
        texts[f.text] = ofLength(500);
        expected << text(f.message);
    }
    EXPECT_EQ(BuyerEntry::cutOverLong(texts), expected);
    for (const FieldCase& f : kFields) {
        SCOPED_TRACE(f.field);
        EXPECT_EQ(texts[f.text].size(), f.cutTo);
    }

    Texts two;
    // WangWang is filled first, yet the warning for Qu is expected first: the order is that of the
    // checks, not of the filling. Both texts are just one over, 50 against 49 and 32 against 31.
    two[BuyerField::WangWang] = ofLength(50);
    two[BuyerField::Qu] = ofLength(32);
    EXPECT_EQ(BuyerEntry::cutOverLong(two), QStringList({text("区不要超过字节"), text("旺旺不要超过字节")}));
}

TEST(BuyerEntryTest, ABuyerIsADuplicateWhenItsWangWangIsTheEnteredWangWangOrWeChatNumber)
{
    CYuTang alice;
    alice.WangWang = QStringLiteral("tb_alice");
    alice.WeiXin = QStringLiteral("wx_shared");
    CYuTang bob;
    bob.WangWang = QStringLiteral("tb_bob");
    bob.WeiXin = QStringLiteral("wx_shared");
    const YuTangList buyers = {alice, bob};
    const struct {
        const char* wangWang;
        const char* weiXin;
        bool duplicate;
    } cases[] = {
        {"tb_alice", "wx_new", true},   {"tb_new", "tb_bob", true},    {"tb_bob", "tb_alice", true},
        {"tb_new", "wx_shared", false}, {"TB_ALICE", "wx_new", false}, {"tb_new", "TB_BOB", false},
        {"tb_alice ", "wx_new", false}, {"tb_new", "wx_new", false},
    };
    // Only a stored WangWang makes a duplicate, whichever of the two entered texts equals it, so
    // the shared WeChat number wx_shared does not. Here the comparison is exact: a different case
    // or a trailing space makes another name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wangWang);
        SCOPED_TRACE(c.weiXin);
        EXPECT_EQ(BuyerEntry::isDuplicate(buyers, text(c.wangWang), text(c.weiXin)), c.duplicate);
    }
    EXPECT_FALSE(BuyerEntry::isDuplicate({}, QStringLiteral("tb_alice"), QStringLiteral("wx_shared")));
}

TEST(BuyerEntryTest, AnAgeIsAWholeNumberThatFitsTheField)
{
    const struct {
        const char* typed;
        std::optional<qint32> age;
    } cases[] = {
        {"0", 0},
        {"25", 25},
        {" 25 ", 25},
        {"+7", 7},
        {"-3", -3},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"abc", std::nullopt},
        {"2.5", std::nullopt},
        {"25岁", std::nullopt},
        {"1 2", std::nullopt},
        {"0x10", std::nullopt},
        {"１２", std::nullopt},
        {"--1", std::nullopt},
    };
    // Outer spaces, a sign and leading zeros are accepted, and the whole signed 32-bit range fits.
    // 2147483648 is one too many and gives no age rather than a wrapped one. Inner spaces,
    // decimals, hexadecimal notation and full-width digits are refused too.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(BuyerEntry::parseAge(text(c.typed)), c.age);
    }
}

TEST(BuyerEntryTest, TheRecordCarriesEachTextCodeAndTheOwnerInItsOwnField)
{
    Texts texts;
    // Each text is the name of its own field, so two fields swapped in the record show up by name.
    // The codes and the owner id are all different for the same reason.
    for (const FieldCase& f : kFields)
        texts[f.text] = QString::fromLatin1(f.field);
    const BuyerEntry::Codes codes = {.AnQuan = 3, .XinYu = 11, .XingBie = 1, .NianLing = 42};

    const CYuTang buyer = BuyerEntry::buyerRecord(texts, codes, 9);

    const std::pair<const char*, QString> stored[] = {
        {"WangWang", buyer.WangWang},
        {"WeiXin", buyer.WeiXin},
        {"XingMing", buyer.XingMing},
        {"ShouJi", buyer.ShouJi},
        {"Sheng", buyer.Sheng},
        {"Shi", buyer.Shi},
        {"Qu", buyer.Qu},
        {"XiangXi", buyer.XiangXi},
        {"BeiZhu", buyer.BeiZhu},
    };
    for (const auto& [name, value] : stored)
        EXPECT_EQ(value, QString::fromLatin1(name));
    EXPECT_EQ(buyer.AnQuan, 3);
    EXPECT_EQ(buyer.XinYu, 11);
    EXPECT_EQ(buyer.XingBie, 1);
    EXPECT_EQ(buyer.NianLing, 42);
    EXPECT_EQ(buyer.WeiXinId, 9);
    // The record is not stored yet, so its id must still be that of a fresh CYuTang.
    EXPECT_EQ(buyer.YuTangId, CYuTang().YuTangId);
}

} // namespace
