/*
 * Takes one RowTableModel through a fixed series of changes and compares all its rows after each.
 * The steps share the model, so every expected list builds on the one before it and the steps
 * cannot be reordered or run alone. A row's id is kept beside its cells and is not a column of its
 * own.
 */
#include "widgets/RowTableModel.h"

#include "tests/support/ModelCheck.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Row = RowTableModel::Row;

// The ids and cells of every row, top to bottom, as a view reads them.
QStringList shown(const RowTableModel& model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        // The id leads the line, so a wrong id fails as a wrong text does: id 7 with cells 1 and
        // 旗舰店 gives "7|1|旗舰店".
        QStringList cells{QString::number(model.idAt(row))};
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.index(row, column).data().toString();
        rows << cells.join(u'|');
    }
    return rows;
}

// Each step of a list's life, the way the windows take it: filled, rows appended,
// replaced and erased, a column rewritten, filled again; the model watched throughout.
TEST(RowTableModelTest, EveryChangeShowsAndIsAnnouncedAsItHappens)
{
    RowTableModel model({QStringLiteral("编号"), QStringLiteral("名称")});
    // Declared after the model, so it is destroyed before the model it watches.
    ModelChecks checks;
    checks.watch(&model, QStringLiteral("the rows"));
    const struct {
        const char* step;
        // The lambdas hold the model by reference and run in the loop below; building the table
        // changes nothing.
        std::function<void()> act;
        QStringList rows;
    } steps[] = {
        {"a column of no rows rewritten", [&] { model.setColumnText(1, QStringLiteral("空")); }, {}},
        {"filled",
         [&] {
             model.setRows({{7, {QStringLiteral("1"), QStringLiteral("旗舰店")}},
                            {9, {QStringLiteral("2"), QStringLiteral("专卖店")}}});
         },
         {QStringLiteral("7|1|旗舰店"), QStringLiteral("9|2|专卖店")}},
        {"appended",
         [&] {
             model.appendRow({12, {QStringLiteral("3"), QStringLiteral("旗舰店")}});
         },
         {QStringLiteral("7|1|旗舰店"), QStringLiteral("9|2|专卖店"), QStringLiteral("12|3|旗舰店")}},
        {"replaced",
         [&] {
             // The 1 is a position, not an id: the second row, which keeps its id 9.
             model.replaceRow(1, {9, {QStringLiteral("2"), QStringLiteral("折扣店")}});
         },
         {QStringLiteral("7|1|旗舰店"), QStringLiteral("9|2|折扣店"), QStringLiteral("12|3|旗舰店")}},
        {"erased in the middle",
         [&] { model.eraseRow(model.rowOf(9)); },
         {QStringLiteral("7|1|旗舰店"), QStringLiteral("12|3|旗舰店")}},
        {"a column rewritten",
         [&] { model.setColumnText(0, QStringLiteral("-")); },
         {QStringLiteral("7|-|旗舰店"), QStringLiteral("12|-|旗舰店")}},
        {"a row with fewer cells than columns",
         [&] {
             // One cell for two columns: the missing one reads as empty, hence the closing bar in
             // "15|4|".
             model.appendRow({15, {QStringLiteral("4")}});
         },
         {QStringLiteral("7|-|旗舰店"), QStringLiteral("12|-|旗舰店"), QStringLiteral("15|4|")}},
        {"erased at the top and the bottom",
         [&] {
             // The rows are 7, 12 and 15. Once 7 is gone, rowCount() - 1 is 1, which is row 15, so
             // 12 remains.
             model.eraseRow(0);
             model.eraseRow(model.rowCount() - 1);
         },
         {QStringLiteral("12|-|旗舰店")}},
        {"filled with nothing", [&] { model.setRows({}); }, {}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.act();
        EXPECT_EQ(shown(model), s.rows);
    }
    // Id 12 was still present one step earlier, so this shows that refilling also forgets the old
    // ids.
    EXPECT_EQ(model.rowOf(12), -1);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("名称"));
}

} // namespace
