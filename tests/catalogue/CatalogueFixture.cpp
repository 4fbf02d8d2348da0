#include "CatalogueFixture.h"

#include "LoadHandOver.h"
#include "SampleRecords.h"
#include "WindowDirectory.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

ForwardingMainWindow::ForwardingMainWindow()
{
    setWindowTitle(WindowDirectory::mainWindowCaption());
    for (size_t r = 0; r < m_logs.size(); ++r)
        m_forwarder.attach(Receiver(r), &m_logs[r]);
}

qintptr ForwardingMainWindow::handleMessage(int id, quintptr first, quintptr second)
{
    return m_forwarder.forward(id, first, second);
}

void ForwardingMainWindow::clearLogs()
{
    for (MessageLog& log : m_logs)
        log.ids.clear();
}

void CatalogueTest::SetUp()
{
    database.createSchema();
    database.makeCurrent();
    g_nSortId = kOwner;
}

void CatalogueTest::TearDown()
{
    g_nSortId = 0;
}

void CatalogueTest::load()
{
    using R = Receiver;
    LoadHandOver handOver;
    copies.registerWith(handOver);
    handOver.receiveFenZu(R::ZhuShouDuanYu, &phraseData.arrFenZu);
    handOver.receiveDuanYu(R::ZhuShouDuanYu, &phraseData.arrDuanYu);
    CShuJuKu db;
    db.LoadAll();
    handOver.handOver(db);
}

void CatalogueTest::open()
{
    shopDialog = std::make_unique<CADDDianPu>(shopData, &mainWindow);
    itemDialog = std::make_unique<CADDHuoHao>(itemData, &mainWindow);
    keywordDialog = std::make_unique<CADDGuanJianZi>(keywordData, &mainWindow);
    weixinDialog = std::make_unique<CADDWeiXin>(weixinData, &mainWindow);
    phraseDialog = std::make_unique<CADDDuanYu>(phraseData, &mainWindow);
    mainWindow.attach(Receiver::ADDDianPu, shopDialog.get());
    mainWindow.attach(Receiver::ADDHuoHao, itemDialog.get());
    mainWindow.attach(Receiver::ADDGuanJianZi, keywordDialog.get());
    mainWindow.attach(Receiver::ADDWeiXin, weixinDialog.get());
    mainWindow.attach(Receiver::ZhuShouDuanYu, phraseDialog.get());
    for (QDialog* dialog : std::initializer_list<QDialog*>{shopDialog.get(), itemDialog.get(), keywordDialog.get(),
                                                           weixinDialog.get(), phraseDialog.get()})
        dialog->show();
    mainWindow.clearLogs();
    prompter.clear();
}

namespace {

void stored(int result)
{
    EXPECT_EQ(result, 1);
}

} // namespace

qint32 CatalogueTest::addShop(const QString& name)
{
    stored(CShuJuKu().AddDianPu(name));
    return newestId(QStringLiteral("DianPu"));
}

qint32 CatalogueTest::addItem(qint32 shopId, const QString& number)
{
    stored(CShuJuKu().AddHuoHao(Sample::item(shopId, number)));
    return newestId(QStringLiteral("HuoHao"));
}

qint32 CatalogueTest::addKeyword(qint32 itemId, const QString& text)
{
    CGuanJianZi keyword;
    keyword.HuoHaoId = itemId;
    keyword.GuanJianZi = text;
    stored(CShuJuKu().AddGuanJianZi(keyword));
    return newestId(QStringLiteral("GuanJianZi"));
}

qint32 CatalogueTest::addWeiXin(const QString& name)
{
    stored(CShuJuKu().AddWeiXin(name));
    return newestId(QStringLiteral("WeiXin"));
}

qint32 CatalogueTest::addBuyer(const QString& wangwang, qint32 weixinId)
{
    CYuTang buyer = Sample::buyer(wangwang);
    buyer.WeiXinId = weixinId;
    stored(CShuJuKu().AddYuTang(buyer));
    return newestId(QStringLiteral("YuTang"));
}

qint32 CatalogueTest::addTask(qint32 shopId, qint32 itemId, qint32 keywordId)
{
    CRenWu task = Sample::task(shopId, 1, 2018, 11, 9);
    task.HuoHaoId = itemId;
    task.GuanJianZiId = keywordId;
    stored(CShuJuKu().AddRenWu(task));
    return newestId(QStringLiteral("RenWu"));
}

qint32 CatalogueTest::addGroup(const QString& name)
{
    stored(CShuJuKu().AddFenZu(name));
    return newestId(QStringLiteral("FenZu"));
}

qint32 CatalogueTest::addPhrase(qint32 groupId, const QString& text)
{
    CDuanYu phrase;
    phrase.FenZuId = groupId;
    phrase.DuanYu = text;
    stored(CShuJuKu().AddDuanYu(phrase));
    return newestId(QStringLiteral("DuanYu"));
}

QStringList CatalogueTest::rows(const QString& select) const
{
    CShuJuKu db;
    QSqlQuery query(db.connection().database());
    query.prepare(select);
    query.addBindValue(kOwner);
    EXPECT_TRUE(query.exec()) << select.toStdString() << ": " << query.lastError().text().toStdString();
    QStringList values;
    while (query.next())
        values << query.value(0).toString();
    return values;
}

void CatalogueTest::execute(const QString& statement) const
{
    CShuJuKu db;
    QSqlQuery query(db.connection().database());
    EXPECT_TRUE(query.exec(statement)) << statement.toStdString() << ": " << query.lastError().text().toStdString();
}

void CatalogueTest::type(QWidget* dialog, int id, const QString& text)
{
    QWidget* edit = control<QWidget>(dialog, id);
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->clear();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit))
        plain->clear();
    else if (auto* combo = qobject_cast<QComboBox*>(edit)) {
        combo->clearEditText();
        edit = combo->lineEdit();
    }
    typeInto(edit, text);
}

void CatalogueTest::typeInto(QWidget* edit, const QString& text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(edit, ch.toLatin1());
        } else {
            // Chinese arrives as an input method's committed text, one character at a time.
            QInputMethodEvent commit;
            commit.setCommitString(QString(ch));
            QApplication::sendEvent(edit, &commit);
        }
    }
}

QStringList CatalogueTest::column(QWidget* dialog, int listId, int column)
{
    const QAbstractItemModel* model = control<QTableView>(dialog, listId)->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

QStringList CatalogueTest::entries(QWidget* dialog, int comboId)
{
    const QComboBox* combo = control<QComboBox>(dialog, comboId);
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

void CatalogueTest::selectRow(QWidget* dialog, int listId, int row)
{
    auto* view = control<QTableView>(dialog, listId);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
}

void CatalogueTest::doubleClickRow(QWidget* dialog, int listId, int row)
{
    auto* view = control<QTableView>(dialog, listId);
    const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

void CatalogueTest::choose(QWidget* dialog, int comboId, const QString& entry)
{
    auto* combo = control<QComboBox>(dialog, comboId);
    const int at = combo->findText(entry, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ASSERT_GE(at, 0) << entry.toStdString();
    combo->setCurrentIndex(at);
}
