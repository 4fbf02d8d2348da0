#pragma once

#include "BackendTest.h"
#include "CADDDianPu.h"
#include "CADDDuanYu.h"
#include "CADDGuanJianZi.h"
#include "CADDHuoHao.h"
#include "CADDWeiXin.h"
#include "CShuJuKu.h"
#include "CatalogueWindows.h"
#include "MessageForwarder.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTableView>
#include <QWidget>
#include <array>
#include <memory>
#include <ostream>

// Lets failing expectations show texts as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Stands in for a window the catalogue dialogs do not know: keeps the ids of the change
// messages it was handed.
class MessageLog final : public MessageTarget {
public:
    qintptr handleMessage(int id, quintptr, quintptr) override
    {
        ids << id;
        return 0;
    }
    QList<int> ids;
};

// Stands in for the main window: captioned "Quorvane", it forwards every change message in
// the fixed order to the dialogs attached and to a MessageLog for every other window.
class ForwardingMainWindow final : public QWidget, public MessageTarget {
public:
    ForwardingMainWindow();
    qintptr handleMessage(int id, quintptr first, quintptr second) override;

    void attach(Receiver receiver, MessageTarget* target) { m_forwarder.attach(receiver, target); }
    const QList<int>& received(Receiver receiver) const { return m_logs[size_t(receiver)].ids; }
    void clearLogs();

private:
    MessageForwarder m_forwarder;
    std::array<MessageLog, size_t(Receiver::Count)> m_logs;
};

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

    // The controls of a dialog, by the ids they carry as object names.
    template <typename Control>
    static Control* control(QWidget* dialog, int id)
    {
        auto* found = dialog->findChild<Control*>(QString::number(id));
        if (!found)
            ADD_FAILURE() << "no control " << id;
        return found;
    }
    static void click(QWidget* dialog, int id) { control<QAbstractButton>(dialog, id)->click(); }
    // Empties an edit and types the text key by key.
    static void type(QWidget* dialog, int id, const QString& text);
    // Types into a control the way a keyboard does, through an input method for Chinese.
    static void typeInto(QWidget* edit, const QString& text);
    static QStringList column(QWidget* dialog, int listId, int column);
    static QStringList entries(QWidget* dialog, int comboId);
    static void selectRow(QWidget* dialog, int listId, int row);
    static void doubleClickRow(QWidget* dialog, int listId, int row);
    static void choose(QWidget* dialog, int comboId, const QString& entry);

    ForwardingMainWindow mainWindow;
    // The main window's own data objects, registered as the main window registers them.
    CatalogueCopies copies;
    DianPuDialogData& shopData = copies.dianPu;
    HuoHaoDialogData& itemData = copies.huoHao;
    GuanJianZiDialogData& keywordData = copies.guanJianZi;
    WeiXinDialogData& weixinData = copies.weiXin;
    DuanYuDialogData phraseData;
    std::unique_ptr<CADDDianPu> shopDialog;
    std::unique_ptr<CADDHuoHao> itemDialog;
    std::unique_ptr<CADDGuanJianZi> keywordDialog;
    std::unique_ptr<CADDWeiXin> weixinDialog;
    std::unique_ptr<CADDDuanYu> phraseDialog;
};
