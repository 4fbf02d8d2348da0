#pragma once

#include "tests/support/ForwardingMainWindow.h"
#include "tests/support/OperationsFixture.h"

// A sample buyer with the attributes the buyer lists filter and count by.
inline CYuTang buyerOf(const QString& wangwang, qint32 owner, qint32 xinYu, qint32 anQuan, qint32 xingBie)
{
    CYuTang buyer = Sample::buyer(wangwang);
    buyer.WeiXinId = owner;
    buyer.XinYu = xinYu;
    buyer.AnQuan = anQuan;
    buyer.XingBie = xingBie;
    return buyer;
}

// A buyer window test on the account kOwner, set up through the store's own operations,
// each answering the new row's id. The forwarding main window the test builds around its
// window takes the changes from the recording main window while it lives.
class BuyerTest : public OperationsTest {
protected:
    qint32 addWeiXin(const QString& name)
    {
        EXPECT_EQ(CShuJuKu().AddWeiXin(name), CShuJuKu::kDone);
        return newestId(QStringLiteral("WeiXin"));
    }
    qint32 addBuyer(const CYuTang& record)
    {
        EXPECT_EQ(CShuJuKu().AddYuTang(record), CShuJuKu::kDone);
        return newestId(QStringLiteral("YuTang"));
    }
    qint32 addShop(const QString& name)
    {
        EXPECT_EQ(CShuJuKu().AddDianPu(name), CShuJuKu::kDone);
        return newestId(QStringLiteral("DianPu"));
    }
    // A task through a keyword stored for the tasks: the store refuses a task without its
    // keyword.
    qint32 addTask(qint32 shopId, qint32 buyerId)
    {
        CRenWu added = task(shopId, buyerId, 2018, 11, 9);
        added.GuanJianZiId = storeStraight(CGuanJianZi());
        EXPECT_EQ(CShuJuKu().AddRenWu(added), CShuJuKu::kDone);
        return newestId(QStringLiteral("RenWu"));
    }
    // Loads the account into the data object of the window that receives as window, as the
    // background loader does.
    template <typename Data>
    static void load(Receiver window, Data& data)
    {
        loadAccountInto({{window, data.copies()}});
    }
    // One column of the account's buyers, in the order they were stored.
    QStringList storedBuyers(const QString& column)
    {
        return sql(QStringLiteral("SELECT %1 FROM YuTang WHERE SortId = ? ORDER BY YuTangId").arg(column), {kOwner});
    }

    // The id of the account's row that table stored last.
    qint32 newestId(const QString& table)
    {
        return sql(QStringLiteral("SELECT max(%1Id) FROM %1 WHERE SortId = ?").arg(table), {kOwner}).value(0).toInt();
    }
};
