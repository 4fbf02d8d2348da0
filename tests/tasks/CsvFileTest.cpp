/*
 * Checks how a table of cells becomes CSV, first field by field and then as the bytes a whole save
 * leaves on disk. The fixture builds a small model together with the exact bytes it should
 * produce, and the save tests read the file back and compare. A save answers std::nullopt on
 * success and a text on failure, so both outcomes are read from the same return value.
 */
#include "tasks/CsvFile.h"

#include "platform/SheetWriter.h"
#include "tests/support/WindowDriver.h"

#include <QBuffer>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(CsvFileTest, AFieldIsQuotedOnlyWhenItHoldsAQuoteACommaOrALineBreak)
{
    // A quote inside the text is doubled and the whole is then put between quotes, so 新款 with its
    // own pair of quotes ends up between three on either side. A space alone causes no quoting.
    const struct {
        QString text;
        QString field;
    } cases[] = {
        {QStringLiteral("连衣裙"), QStringLiteral("连衣裙")},
        {QString(), QString()},
        {QStringLiteral("a b"), QStringLiteral("a b")},
        {QStringLiteral("裙,长"), QStringLiteral("\"裙,长\"")},
        {QStringLiteral("\"新款\""), QStringLiteral("\"\"\"新款\"\"\"")},
        {QStringLiteral("上\n下"), QStringLiteral("\"上\n下\"")},
        {QStringLiteral("上\r\n下"), QStringLiteral("\"上\r\n下\"")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SheetWriter::csvField(c.text), c.field) << c.text.toStdString();
}

// A list of two columns and two rows, one with a comma and a quote.
class CsvListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.setHorizontalHeaderLabels({QStringLiteral("关键字"), QStringLiteral("任务数量")});
        model.appendRow({new QStandardItem(QStringLiteral("长裙,\"夏季\"")), new QStandardItem(QStringLiteral("3"))});
        model.appendRow({new QStandardItem(QStringLiteral("短裙")), new QStandardItem(QStringLiteral("0"))});
    }

    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    // The mark is put in front as raw bytes because toUtf8() adds none. The last row ends with CR
    // LF too.
    const QByteArray expected = QByteArray("\xEF\xBB\xBF") +
                                QStringLiteral("关键字,任务数量\r\n\"长裙,\"\"夏季\"\"\",3\r\n短裙,0\r\n").toUtf8();
    QStandardItemModel model;
    QTemporaryDir dir;
};

TEST_F(CsvListTest, TheFileIsUtf8BehindAByteOrderMarkTitlesFirst)
{
    const QString path = dir.filePath(QStringLiteral("任务.csv"));
    EXPECT_EQ(CsvFile::save(path, model), std::nullopt);
    EXPECT_EQ(contents(path), expected);
}

TEST_F(CsvListTest, AFailedSaveSaysWhyAndWritesNothing)
{
    // A path under a regular file fails for every user, root included.
    const QString plainFile = dir.filePath(QStringLiteral("plain"));
    QFile file(plainFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    const QString under = plainFile + QStringLiteral("/任务.csv");

    const std::optional<QString> failure = CsvFile::save(under, model);

    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(failure->isEmpty());
    EXPECT_FALSE(QFile::exists(under));
    EXPECT_EQ(contents(plainFile), QByteArray("kept"));
}

TEST_F(CsvListTest, ASaveOverAnOlderFileReplacesItWhole)
{
    const QString path = dir.filePath(QStringLiteral("任务.csv"));
    QFile older(path);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    // 4096 bytes are more than the new content, so a save that wrote over the start without
    // truncating would leave a tail of x behind.
    older.write(QByteArray(4096, 'x'));
    older.close();

    EXPECT_EQ(CsvFile::save(path, model), std::nullopt);
    EXPECT_EQ(contents(path), expected);
}

} // namespace
