/*
 * Pins the texts given for a buyer's stored credit, safety, gender and owner codes, including
 * codes outside the known range. Tables of codes and expected texts are run through the lookups,
 * and the lists are checked for order as well as content.
 */
#include "store/BuyerCodes.h"

#include <gtest/gtest.h>

namespace {

using namespace BuyerCodes;

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(BuyerCodesTest, CreditLevelsReadAsHeartsDiamondsAndCrownsAndNothingOutsideThem)
{
    // After 0 the levels run in fives: 6 is the first diamond, 11 the first crown, 15 the fifth.
    // In these cases only level 0 reads differently in the two columns. Codes past either end, up
    // to the 32-bit limits, give an empty text.
    const struct {
        qint32 xinYu;
        const char* name;
        const char* assistantName;
    } cases[] = {
        {0, "0心", "未知"}, {1, "1心", "1心"},      {5, "5心", "5心"},      {6, "1钻", "1钻"},
        {10, "5钻", "5钻"}, {11, "1皇冠", "1皇冠"}, {15, "5皇冠", "5皇冠"}, {-1, "", ""},
        {16, "", ""},       {INT32_MIN, "", ""},    {INT32_MAX, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xinYu);
        EXPECT_EQ(creditName(c.xinYu), text(c.name));
        EXPECT_EQ(assistantCreditName(c.xinYu), text(c.assistantName));
    }
}

TEST(BuyerCodesTest, TheCreditListHoldsTheSixteenNamesInLevelOrder)
{
    const QStringList expected =
        text("0心 1心 2心 3心 4心 5心 1钻 2钻 3钻 4钻 5钻 1皇冠 2皇冠 3皇冠 4皇冠 5皇冠").split(u' ');
    EXPECT_EQ(creditNames(), expected);
}

TEST(BuyerCodesTest, SafetyLevelsReadAsTheirNumberEvenOutsideTheList)
{
    EXPECT_EQ(safetyTexts(), QStringList({"0", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(safetyText(-3), QStringLiteral("-3"));
    EXPECT_EQ(safetyText(9), QStringLiteral("9"));
}

TEST(BuyerCodesTest, GendersReadByTheirEntryAndTheFilterAddsAnyGender)
{
    const struct {
        qint32 xingBie;
        const char* name;
    } cases[] = {{0, "男"}, {1, "女"}, {2, "未知"}, {3, ""}, {-1, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xingBie);
        EXPECT_EQ(genderText(c.xingBie), text(c.name));
    }
    EXPECT_EQ(genderTexts(), text("男 女 未知").split(u' '));
    EXPECT_EQ(genderFilterTexts(), text("男 女 未知 不限制").split(u' '));
    // The fourth entry exists in the filter list alone: genderText(3) above is empty, so this is a
    // filter choice and not a gender.
    EXPECT_EQ(genderFilterTexts().at(kAnyGender), text("不限制"));
}

TEST(BuyerCodesTest, TheOwnerIsTheFirstAccountWithTheBuyersWeiXinId)
{
    // Id 7 appears twice; the first entry wins, so 重号 is not returned.
    const WeiXinList accounts = {{7, text("工作号")}, {9, text("小号")}, {7, text("重号")}};
    const struct {
        qint32 weiXinId;
        const char* owner;
    } cases[] = {{7, "工作号"}, {9, "小号"}, {8, ""}, {kNoOwner, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weiXinId);
        CYuTang buyer;
        buyer.WeiXinId = c.weiXinId;
        EXPECT_EQ(ownerName(buyer, accounts), text(c.owner));
    }
    EXPECT_EQ(ownerName(CYuTang(), {}), QString());
}

} // namespace
