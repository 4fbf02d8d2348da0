#pragma once

#include "store/CShuJuKu.h"
#include "store/RecordTables.h"
#include "store/Schema.h"
#include "tests/support/BackendTest.h"
#include "tests/support/RecordingMainWindow.h"
#include "tests/support/SampleRecords.h"

#include <QSqlError>
#include <QSqlQuery>

// A store test with the schema in place, the account kOwner logged in and a main window
// that records every change message.
class OperationsTest : public BackendTest {
protected:
    static constexpr qint32 kOwner = 1;
    static constexpr qint32 kOther = 2;

    void SetUp() override
    {
        database.createSchema();
        database.makeCurrent();
        g_nSortId = kOwner;
    }
    void TearDown() override { g_nSortId = 0; }

    // Runs f as the other account, then logs kOwner back in.
    template <typename F>
    auto asOther(F f)
    {
        g_nSortId = kOther;
        auto result = f();
        g_nSortId = kOwner;
        return result;
    }

    // Runs one statement straight on the database; returns the first column of each row.
    QStringList sql(const QString& statement, const QVariantList& values = {})
    {
        CShuJuKu db;
        QSqlQuery query(db.connection().database());
        // Statements without values run unprepared: PostgreSQL cannot prepare DDL.
        bool ok = values.isEmpty() ? query.exec(statement) : false;
        if (!values.isEmpty()) {
            query.prepare(statement);
            for (const QVariant& v : values)
                query.addBindValue(v);
            ok = query.exec();
        }
        EXPECT_TRUE(ok) << statement.toStdString() << ": " << query.lastError().text().toStdString();
        QStringList rows;
        while (query.next())
            rows << query.value(0).toString();
        return rows;
    }

    // Stores a record straight, as another client or tool would, past every rule of the
    // store; answers the new row's id.
    template <typename Record>
    qint32 storeStraight(const Record& record, qint32 owner = kOwner)
    {
        const RecordTable<Record>& t = recordTable<Record>();
        const QStringList columns = t.insertColumns();
        QVariantList values;
        t.appendInsertValues(record, owner, values);
        return sql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                       .arg(t.table, columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u','),
                            t.idColumn),
                   values)
            .value(0)
            .toInt();
    }

    int count(const QString& table, qint32 owner)
    {
        return sql(QStringLiteral("SELECT count(*) FROM %1 WHERE SortId = ?").arg(table), {owner}).value(0).toInt();
    }

    static CYuTang buyer(const QString& wangwang) { return Sample::buyer(wangwang); }
    static CHuoHao item(qint32 shop, const QString& number) { return Sample::item(shop, number); }
    static CRenWu task(qint32 shop, qint32 buyerId, int year, int month, int day)
    {
        return Sample::task(shop, buyerId, year, month, day);
    }

    RecordingMainWindow mainWindow;
};
