/*
 * Finds or generates the benchmark database and logs its account in through g_nSortId, then fills
 * a window's copies from the same settings on each loadInto.
 */
#include "bench/BenchAccount.h"

#include "bench/AccountGenerator.h"
#include "store/CShuJuKu.h"
#include "store/LoadHandOver.h"

#include <QFile>
#include <QSqlQuery>
#include <algorithm>

BenchAccount::BenchAccount()
{
    settings.driver = QStringLiteral("QSQLITE");
    settings.catalog = qEnvironmentVariable("QUORVANE_BENCH_DB", dir.filePath(QStringLiteral("bench.db")));
    // SQLite creates a missing file on opening, so this test has to come before db can touch the
    // file.
    const bool exists = QFile::exists(settings.catalog);
    CShuJuKu db(settings);
    if (!exists) {
        // An unset or non-numeric scale reads as 0 and becomes 1; a scale of 4 divides by 4, and
        // by 40 for bench-other.
        const int divisor = std::max(1, qEnvironmentVariableIntValue("QUORVANE_BENCH_SCALE"));
        AccountGenerator generator(db);
        generator.generate(QStringLiteral("bench"), AccountScale().dividedBy(divisor));
        generator.generate(QStringLiteral("bench-other"), AccountScale().dividedBy(divisor * 10));
    }
    QSqlQuery query(db.connection().database());
    query.prepare(QStringLiteral("SELECT SortId FROM YongHu WHERE ZhangHao = ?"));
    query.addBindValue(QStringLiteral("bench"));
    query.exec();
    query.next();
    g_nSortId = query.value(0).toInt();
}

qint64 processMemory(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    // The colon ends the name, so a longer field cannot match: "VmRSS: 2048 kB" gives 2048, and
    // times 1024 that is 2097152 bytes.
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

void BenchAccount::loadInto(const KeptCopies& copies) const
{
    LoadHandOver handOver;
    for (LoadHandOver::Kind kind : LoadHandOver::kKinds)
        handOver.keep(kind, copies);
    CShuJuKu db(settings);
    db.LoadAll();
    handOver.handOver(db.account);
}
