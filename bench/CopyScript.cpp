/*
 * Writes one COPY statement per record kind, with tables and columns taken from the same
 * recordTable descriptions the bulk inserts use.
 */
#include "bench/CopyScript.h"

#include "store/RecordTables.h"

namespace {

template <typename Record>
QString copyOf(qint32 sortId)
{
    const RecordTable<Record>& t = recordTable<Record>();
    // COPY takes no bound parameters, so the numeric sortId goes into the text.
    return QStringLiteral("COPY (SELECT %1 FROM %2 WHERE SortId = %3 ORDER BY %4) TO STDOUT;\n")
        .arg(t.columnList(), t.table)
        .arg(sortId)
        .arg(t.idColumn);
}

} // namespace

QString copyScript(qint32 sortId)
{
    return copyOf<CYuTang>(sortId) + copyOf<CDianPu>(sortId) + copyOf<CHuoHao>(sortId) + copyOf<CRenWu>(sortId) +
           copyOf<CGuanJianZi>(sortId) + copyOf<CGuiShuWeiXin>(sortId) + copyOf<CFenZu>(sortId) +
           copyOf<CDuanYu>(sortId);
}
