/*
 * Checks how the administrator's contact text is chosen: the AdminContact setting when it holds
 * something, otherwise a default sentence. adminContactText() returns a text to show in either
 * case, while adminContactSetting() returns an empty string when nothing usable is set, so callers
 * can tell the two apart.
 */
#include "platform/AdminContact.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(AdminContactTest, ReadsTheSettingAndFallsBackToTheDefault)
{
    const struct {
        const char* what;
        QByteArray file; // empty: no file
        QString expected;
    } cases[] = {
        {"no file", {}, defaultAdminContactText()},
        {"set by hand", "[General]\nAdminContact=QQ 12345678 王管理员\n", QStringLiteral("QQ 12345678 王管理员")},
        {"empty", "[General]\nAdminContact=\n", defaultAdminContactText()},
        {"blank", "[General]\nAdminContact=   \n", defaultAdminContactText()},
        {"other settings only", "[Database]\nDriver=QSQLITE\n", defaultAdminContactText()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so no settings file carries over from the one before.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Quorvane.ini"));
        if (!c.file.isEmpty()) {
            // The file object ends with this block, which flushes and closes it before QSettings
            // reads the path.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.file);
        }
        QSettings settings(path, QSettings::IniFormat);
        EXPECT_EQ(adminContactText(settings), c.expected);
        // What a sentence of its own adds the contact to: nothing while none is set.
        EXPECT_EQ(adminContactSetting(settings), c.expected == defaultAdminContactText() ? QString() : c.expected);
    }
}

TEST(AdminContactTest, DefaultIsAPlainSentenceThatNamesNoContactAndNoSetting)
{
    const QString text = defaultAdminContactText();
    EXPECT_EQ(text, QStringLiteral("管理员的联系方式尚未设置,请直接联系您的管理员。"));
    // Five digits in a row would suggest a phone or account number; shorter runs are let through.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\d{5,}"))));
    // Where it is set is the administrator's business, told in the README.
    for (const char* internal : {"Quorvane.ini", "AdminContact", "General", "[", "("})
        EXPECT_FALSE(text.contains(QLatin1String(internal))) << internal;
    // Called without settings, it reads a source this test does not control, so only a non-empty
    // result can be expected.
    EXPECT_FALSE(adminContactText().isEmpty());
}

} // namespace
