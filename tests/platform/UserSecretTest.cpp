/*
 * Checks that a text protected with a key file comes back unchanged, and that anything which
 * cannot be decrypted with that key reads as empty. The first protect() creates the key, and later
 * calls on the same path depend on it, so a lost or damaged key makes earlier values unreadable.
 */
#include "platform/UserSecret.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class UserSecretTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The keys folder does not exist yet, so it has to be created along with the key.
    UserSecret secret{dir.filePath(QStringLiteral("keys/user-secret.key"))};
};

TEST_F(UserSecretTest, RoundTripsAndKeepsTheKeyPrivate)
{
    const std::optional<QString> p = secret.protect(QStringLiteral("密码pass 123"));
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->contains(QStringLiteral("pass")));
    // Limits the result to the codes 33 to 126, which leaves out spaces and line breaks, so it
    // fits on one line of a settings file.
    for (QChar c : *p)
        EXPECT_TRUE(c.unicode() > 32 && c.unicode() < 127) << "not printable: " << int(c.unicode());
    EXPECT_EQ(secret.unprotect(*p), QStringLiteral("密码pass 123"));

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(secret.keyPath()).constData(), &st), 0);
    // The mask drops the file type bits and keeps the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QFileInfo(secret.keyPath()).size(), 32);
}

TEST_F(UserSecretTest, SameSecretProtectsDifferentlyEachTime)
{
    // Two protected values can therefore not be compared to find out whether their texts are
    // equal.
    EXPECT_NE(*secret.protect(QStringLiteral("x")), *secret.protect(QStringLiteral("x")));
}

TEST_F(UserSecretTest, AnythingThatDoesNotDecryptReadsAsEmpty)
{
    const QString good = *secret.protect(QStringLiteral("secret"));
    QString flipped = good;
    // Picks a letter that surely differs from the one there, so the value is always altered.
    flipped[10] = flipped[10] == u'A' ? u'B' : u'A';
    // Same text under another key file, standing for a value copied from another user.
    const QString otherUsers = *UserSecret(dir.filePath(QStringLiteral("other.key"))).protect(QStringLiteral("secret"));

    const QString cases[] = {
        flipped, good.left(good.size() - 4), QStringLiteral("secret"), QStringLiteral("密码"), QString(), otherUsers};
    for (const QString& value : cases) {
        SCOPED_TRACE(value.toStdString());
        EXPECT_EQ(secret.unprotect(value), QString());
    }
}

TEST_F(UserSecretTest, DamagedKeyFileIsNeitherUsedNorReplaced)
{
    // Creates the key file that is damaged next.
    const QString value = *secret.protect(QStringLiteral("secret"));
    QFile key(secret.keyPath());
    ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    key.write("short");
    key.close();
    EXPECT_EQ(secret.unprotect(value), QString());
    EXPECT_FALSE(secret.protect(QStringLiteral("x")));
    // Still the five bytes of "short": a fresh key written over a damaged one would end any chance
    // of reading older values.
    EXPECT_EQ(QFileInfo(secret.keyPath()).size(), 5);
}

} // namespace
