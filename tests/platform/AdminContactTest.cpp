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
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Quorvane.ini"));
        if (!c.file.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.file);
        }
        QSettings settings(path, QSettings::IniFormat);
        EXPECT_EQ(adminContactText(settings), c.expected);
    }
}

TEST(AdminContactTest, DefaultNamesNoContact)
{
    EXPECT_FALSE(defaultAdminContactText().isEmpty());
    EXPECT_FALSE(defaultAdminContactText().contains(QRegularExpression(QStringLiteral("\\d{5,}"))));
    EXPECT_FALSE(adminContactText().isEmpty());
}

} // namespace
