#pragma once

#include "store/AccountSnapshot.h"
#include "store/RecordTables.h"

#include <QStringList>

// Every field of a record as one comparable line, in table order.
template <typename Record>
QString fieldsOf(const Record& record)
{
    QStringList values;
    for (const FieldMap<Record>& f : recordTable<Record>().fields)
        values << f.bind(record).toString();
    return values.join(u'|');
}

// Every record of every kind of an account, kind by kind, as comparable lines.
inline QStringList accountLines(const AccountSnapshot& a)
{
    QStringList out;
    const auto add = [&out](const auto& records) {
        out << QStringLiteral("--");
        for (const auto& r : records)
            out << fieldsOf(r);
    };
    add(a.arrDianPu);
    add(a.arrYuTang);
    add(a.arrHuoHao);
    add(a.arrGuanJianZi);
    add(a.arrWeiXin);
    add(a.arrFenZu);
    add(a.arrDuanYu);
    for (const RenWuList& shop : a.arrRenWu)
        add(shop);
    return out;
}
