#pragma once

#include "store/RecordTables.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <vector>

// Reads records from the rows of a query by column name. The columns are looked up once
// (without regard to case); a NULL leaves the record's default; texts longer than their
// field are cut by the field.
template <typename Record>
class RecordReader {
public:
    explicit RecordReader(const QSqlQuery& query)
    {
        const QSqlRecord columns = query.record();
        for (const FieldMap<Record>& f : recordTable<Record>().fields) {
            const int index = columns.indexOf(f.column);
            if (index >= 0)
                m_columns.push_back({index, f.read});
        }
    }

    Record read(const QSqlQuery& query) const
    {
        Record record;
        for (const Column& c : m_columns) {
            if (!query.isNull(c.index))
                c.read(record, query.value(c.index));
        }
        return record;
    }

private:
    struct Column {
        int index;
        void (*read)(Record&, const QVariant&);
    };
    std::vector<Column> m_columns;
};
