#pragma once

#include "catalogue/CADDDianPu.h"
#include "catalogue/CADDGuanJianZi.h"
#include "catalogue/CADDHuoHao.h"
#include "catalogue/CADDWeiXin.h"
#include "store/CShuJuKu.h"
#include "tasks/CADDDuanYu.h"
#include "tests/support/BackendTest.h"
#include "tests/support/ForwardingMainWindow.h"
#include "tests/support/ModelCheck.h"
#include "tests/support/WindowDriver.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTableView>
#include <memory>
#include <optional>

// A window test: the account kOwner logged in on a fresh database of one backend, the
// forwarding main window, and the five catalogue dialogs once open() has made them from
// what load() handed their data objects.
class CatalogueTest : public BackendTest {
protected:
    static constexpr qint32 kOwner = 1;

    void SetUp() override;
    void TearDown() override;

    // Loads the account and hands each data object its copies, as the background loader
    // does with the collections the main window registers for each dialog.
    void load();
    // Makes and shows every dialog on its data object and attaches it to the main window;
    // forgets the messages and texts seen so far.
    void open();

    // The store operations the tests set the account up with; each answers the new id.
    qint32 addShop(const QString& name);
    qint32 addItem(qint32 shopId, const QString& number);
    qint32 addKeyword(qint32 itemId, const QString& keyword);
    qint32 addWeiXin(const QString& name);
    qint32 addBuyer(const QString& wangwang, qint32 weixinId);
    // A task of a buyer stored for the tasks on first use: the store refuses a task without
    // its buyer.
    qint32 addTask(qint32 shopId, qint32 itemId, qint32 keywordId);
    qint32 addGroup(const QString& name);
    qint32 addPhrase(qint32 groupId, const QString& text);

    // Runs one statement on the database, to make the next operation fail.
    void execute(const QString& statement) const;
    // The first column of each row that a query with one parameter, the owner, returns.
    QStringList rows(const QString& select) const;
    // The id of the row a query with one parameter, the owner, returns.
    qint32 idOf(const QString& select) const { return rows(select).value(0, QStringLiteral("-1")).toInt(); }
    // The id of the account's newest row of table, whose id column is the table name plus "Id".
    qint32 newestId(const QString& table) const
    {
        return idOf(QStringLiteral("SELECT max(%1Id) FROM %1 WHERE SortId = ?").arg(table));
    }

    ForwardingMainWindow mainWindow;
    // The dialogs' data objects, loaded as the main window's are.
    DianPuDialogData shopData;
    HuoHaoDialogData itemData;
    GuanJianZiDialogData keywordData;
    WeiXinDialogData weixinData;
    DuanYuDialogData phraseData;
    std::unique_ptr<CADDDianPu> shopDialog;
    std::unique_ptr<CADDHuoHao> itemDialog;
    std::unique_ptr<CADDGuanJianZi> keywordDialog;
    std::unique_ptr<CADDWeiXin> weixinDialog;
    std::unique_ptr<CADDDuanYu> phraseDialog;
    ModelChecks models;

private:
    std::optional<qint32> m_taskBuyer;
};
