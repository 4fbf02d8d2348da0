#pragma once

#include "store/CShuJuKu.h"
#include "store/ChangeSink.h"
#include "store/RecordTables.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

// What the store refuses but an older client or another tool may still do: delete a record
// that other rows name (an account that owns buyers, a shop with items). The row goes
// straight from the database and the deletion reaches the windows as any deletion does, so
// that a test sees how they cope.
template <typename Record>
void deleteBehindTheRules(const Record& record)
{
    const RecordTable<Record>& t = recordTable<Record>();
    CShuJuKu db;
    QSqlQuery deletion(db.connection().database());
    deletion.prepare(QStringLiteral("DELETE FROM %1 WHERE SortId = ? AND %2 = ?").arg(t.table, t.idColumn));
    deletion.addBindValue(g_nSortId);
    deletion.addBindValue(t.id(record));
    ASSERT_TRUE(deletion.exec());
    ASSERT_NE(ChangeSink::installed(), nullptr);
    ChangeSink::installed()->take(Change<Record>::deleted(record));
}
