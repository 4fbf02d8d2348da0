/*
 * Checks that a password's hash can be made again from the parameters and salt stored in front of
 * it, and that text of another form gives none.
 */
#include "store/PasswordHashes.h"

#include <gtest/gtest.h>

namespace {

TEST(PasswordHashesTest, TheStoredSaltRemakesTheStoredHashOnlyFromItsPassword)
{
    const std::optional<QString> stored = PasswordHashes::hash(QStringLiteral("旧密码abc"));
    ASSERT_TRUE(stored);
    const QString salted = PasswordHashes::parametersAndSalt(*stored);
    EXPECT_TRUE(stored->startsWith(salted + u'$'));
    EXPECT_EQ(PasswordHashes::withSaltOf(salted, QStringLiteral("旧密码abc")), stored);
    // Only the last letter differs, so with the same salt the password alone changes the result.
    EXPECT_NE(PasswordHashes::withSaltOf(salted, QStringLiteral("旧密码abd")), stored);
}

TEST(PasswordHashesTest, ATextOfAnotherFormGivesNoHash)
{
    // The four long texts each depart in one place: argon2i, p=4, m=x, or a salt that is too
    // short.
    for (const QString& text :
         {QString(), QStringLiteral("clear-pass"), QStringLiteral("$argon2i$v=19$m=65536,t=2,p=1$c2FsdHNhbHRzYWx0c2FsdA"),
          QStringLiteral("$argon2id$v=19$m=65536,t=2,p=4$c2FsdHNhbHRzYWx0c2FsdA"),
          QStringLiteral("$argon2id$v=19$m=x,t=2,p=1$c2FsdHNhbHRzYWx0c2FsdA"),
          QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$short")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(PasswordHashes::withSaltOf(text, QStringLiteral("pw")), std::nullopt);
    }
    EXPECT_EQ(PasswordHashes::parametersAndSalt(QStringLiteral("clear-pass")), QString());
}

} // namespace
