#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

class CShuJuKu;

// The size of a synthetic account.
struct AccountScale {
    int buyers = 100000;
    int tasks = 1000000;
    int shops = 10;
    int items = 1000;
    int keywords = 10000;
    int weixin = 50;
    int phrases = 200;
    int groups = 20;

    // The same account shrunk by a divisor (at least one of everything).
    AccountScale dividedBy(int divisor) const;
};

struct GeneratedAccount {
    qint32 sortId = 0;
    QString name;
};

// Fills a database, through the program's own schema, with deterministic synthetic
// accounts: the same seed and scale always give the same rows.
class AccountGenerator {
public:
    explicit AccountGenerator(CShuJuKu& db, quint32 seed = 20181109);

    // Every generated account logs in with this password.
    static inline const QString kAccountPassword = QStringLiteral("bench123");

    // Creates the tables if needed, then one account of the given scale. Returns the
    // account, or an account with sortId 0 and the error in name when a statement failed.
    // Tasks fall on random days of 2017 to 2019, unless tasksUntil is given: then they
    // are spread over the year up to that day in the order they are stored, as an operator
    // enters them, a few of them entered some days late.
    GeneratedAccount generate(const QString& accountName, const AccountScale& scale, const QDate& tasksUntil = {});

private:
    CShuJuKu& m_db;
    quint32 m_seed;
};
