/*
 * Stores UTF-16 texts in a TextArena and checks the QStrings it hands out: they keep their
 * characters once the arena is gone, and changing one leaves its neighbour alone. The second test
 * fills many blocks and stores a text too long for one.
 */
#include "store/TextArena.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {

QString arenaText(TextArena& arena, const QString& text)
{
    return arena.text(reinterpret_cast<const char16_t*>(text.constData()), text.size());
}

TEST(TextArenaTest, TextsOutliveTheArenaAndChangeOnlyThemselves)
{
    auto arena = std::make_unique<TextArena>();
    QString first = arenaText(*arena, QStringLiteral("王伟"));
    const QString second = arenaText(*arena, QStringLiteral("广东省"));
    const QString empty = arenaText(*arena, QString());
    arena.reset();

    EXPECT_EQ(first, QStringLiteral("王伟"));
    EXPECT_EQ(second, QStringLiteral("广东省"));
    EXPECT_TRUE(empty.isNull());
    // Each text ends in a terminator of its own, so its neighbour's characters never show.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(first.utf16())), QStringLiteral("王伟"));

    // Growing from two characters to five would run over the neighbouring text if it were done in
    // place.
    first.append(QStringLiteral("芳芳芳"));
    first[0] = u'李';
    EXPECT_EQ(first, QStringLiteral("李伟芳芳芳"));
    EXPECT_EQ(second, QStringLiteral("广东省"));
}

TEST(TextArenaTest, TextsLongerThanABlockAndManyBlocksHoldTheirCharacters)
{
    TextArena arena;
    const QString longText(TextArena::kBlockUnits * 2, u'长');
    QStringList texts;
    for (int i = 0; i < 20000; ++i)
        texts << arenaText(arena, QStringLiteral("tb_buyer_%1").arg(i));
    const QString stored = arenaText(arena, longText);
    EXPECT_EQ(stored, longText);
    // Steps of 997 sample 21 texts, from 0 to 19940, spread over the blocks.
    for (int i = 0; i < 20000; i += 997)
        EXPECT_EQ(texts[i], QStringLiteral("tb_buyer_%1").arg(i));
}

} // namespace
