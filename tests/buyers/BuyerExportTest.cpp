/*
 * Saves one buyer as a workbook and reads the cells back, comparing both the value and whether the
 * cell is a number. Only the safety level and the age may be numbers.
 */
#include "buyers/BuyerSheet.h"
#include "platform/SheetWriter.h"
#include "tests/support/SampleRecords.h"
#include "tests/support/WorkbookCells.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(BuyerExportTest, AWorkbookHoldsTheSafetyLevelAndTheAgeAsNumbersAndTheRestAsTexts)
{
    CGuiShuWeiXin owner;
    owner.WeiXinId = 3;
    owner.WeiXin = QStringLiteral("客服A");
    // Begins like a formula but must arrive as plain text. The phone number below would lose its
    // leading zero if it were written as a number.
    CYuTang b = Sample::buyer(QStringLiteral("=1+1"));
    b.WeiXinId = owner.WeiXinId;
    b.AnQuan = 4;
    b.NianLing = 35;
    b.ShouJi = QStringLiteral("013800000005");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("鱼苗.xlsx"));
    ASSERT_EQ(SheetWriter::save(path, BuyerSheet::headerRow(), {BuyerSheet::rowOf(b, {owner})}), std::nullopt);

    const QHash<QString, WorkbookCell> cells = workbookCells(path);
    const QList<BuyerSheet::Field>& fields = BuyerSheet::fields();
    const QStringList texts{b.WangWang.str(),    b.WeiXin.str(),   QStringLiteral("5心"), owner.WeiXin.str(),
                            QStringLiteral("4"), b.XingMing.str(), QStringLiteral("女"),  QStringLiteral("35"),
                            b.ShouJi.str(),      b.Sheng.str(),    b.Shi.str(),           b.Qu.str(),
                            b.XiangXi.str(),     b.BeiZhu.str()};
    ASSERT_EQ(texts.size(), fields.size());
    for (qsizetype c = 0; c < fields.size(); ++c) {
        // Row 1 holds the headers, so the buyer is in row 2. The column letter is counted from A:
        // c = 4 gives E2, the safety level. This works for up to 26 columns.
        const QString reference = QString(QChar(char16_t(u'A' + c))) + u'2';
        SCOPED_TRACE(BuyerSheet::header(fields[c]).toStdString());
        const bool number = fields[c] == BuyerSheet::Field::AnQuan || fields[c] == BuyerSheet::Field::NianLing;
        EXPECT_EQ(cells.value(reference).number, number);
        EXPECT_EQ(cells.value(reference).value, texts[c]);
    }
}

} // namespace
