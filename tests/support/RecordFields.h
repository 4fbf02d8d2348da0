#pragma once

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
