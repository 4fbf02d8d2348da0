/*
 * Checks the length rules of the text fields directly, without a window or a database. A table
 * gives the limits and the warning expected of each field, and one loop applies the same checks to
 * every entry.
 */
#include "catalogue/ItemRules.h"
#include "catalogue/KeywordRules.h"
#include "catalogue/ShopRules.h"
#include "catalogue/WeiXinRules.h"
#include "tasks/PhraseRules.h"

#include <gtest/gtest.h>

namespace {

struct Field {
    const char* name;
    LengthRule rule;
    int longestKept;
    int cutTo;
    const char* warning;
};

// Every text field of the catalogue: the longest text it keeps whole and where it cuts.
const Field kFields[] = {
    {"shop name", ShopRules::nameLength(), 21, 20, "店铺字数超限"},
    {"item number", ItemRules::numberLength(), 39, 38, "货号不要超过字节"},
    {"item title", ItemRules::titleLength(), 61, 60, "标题不要超过字节"},
    {"item link", ItemRules::linkLength(), 299, 298, "连接不要超过字节"},
    {"keyword", KeywordRules::keywordLength(), 61, 60, "不要超过字节上限"},
    {"WeChat name", WeiXinRules::nameLength(), 29, 28, "字符超出限额"},
    {"group name", PhraseRules::groupLength(), 29, 28, "分组字数超限"},
    {"phrase", PhraseRules::phraseLength(), 799, 798, "短语字数超限"},
};

TEST(LengthRuleTest, EveryFieldKeepsItsLongestTextAndCutsOneLonger)
{
    for (const Field& f : kFields) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.rule.warning, QString::fromUtf8(f.warning));
        const QString longest(f.longestKept, u'店');
        EXPECT_FALSE(f.rule.exceeds(longest));
        EXPECT_TRUE(f.rule.exceeds(longest + u'铺'));
        // A text one over the limit loses two characters: 22 for a shop name become 20, not 21.
        EXPECT_EQ(f.rule.cut(longest + u'铺'), QString(f.cutTo, u'店'));
        // However long the text, the cut ends at the same length.
        EXPECT_EQ(f.rule.cut(QString(f.longestKept * 2, u'x')).size(), f.cutTo);
    }
}

TEST(LengthRuleTest, ACutNeverSplitsACharacterOutsideTheBasicPlane)
{
    // The emoji takes two QString units, so both texts have four. Cutting the first at two would
    // split the pair, so only "a" stays; in the second the pair ends exactly there.
    const LengthRule rule{3, 2, QStringLiteral("超限")};
    const QString emoji = QString::fromUtf8("😀");
    EXPECT_EQ(rule.cut(u'a' + emoji + u'b'), QStringLiteral("a"));
    EXPECT_EQ(rule.cut(emoji + QStringLiteral("bc")), emoji);
}

} // namespace
