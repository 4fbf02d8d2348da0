/*
 * Sets up the database, the account and the dialogs for the catalogue window tests. SetUp prepares
 * the schema and the owner, a test then stores its records through the add helpers, load() copies
 * them into the data objects, and open() builds the dialogs on those objects. Records added after
 * load() are in the database but not in the copies it handed out. The add helpers write through
 * CShuJuKu and read the new id back with a query for the owner's newest row.
 */
#include "tests/catalogue/CatalogueFixture.h"

#include "tests/support/SampleRecords.h"

#include <QSqlError>
#include <QSqlQuery>

void CatalogueTest::SetUp()
{
    database.createSchema();
    database.makeCurrent();
    // The owner is a global, so TearDown sets it back to 0 to keep this account from carrying over
    // into the next test. newestId looks for rows of kOwner, so the two must agree for the add
    // helpers to find what they stored.
    g_nSortId = kOwner;
}

void CatalogueTest::TearDown()
{
    g_nSortId = 0;
}

void CatalogueTest::load()
{
    // Each data object offers its own collections under the receiver of its dialog, so one list,
    // such as the shops, can be filled in several objects at once.
    loadAccountInto({{Receiver::ADDDianPu, shopData.copies()},
                     {Receiver::ADDHuoHao, itemData.copies()},
                     {Receiver::ADDGuanJianZi, keywordData.copies()},
                     {Receiver::ADDWeiXin, weixinData.copies()},
                     {Receiver::ZhuShouDuanYu, phraseData.copies()}});
}

void CatalogueTest::open()
{
    // The dialogs work on the fixture's data objects, and the main window is given plain pointers
    // to them. The fixture owns the dialogs and declares them after the data and the main window,
    // so they are destroyed first.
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
                                                           weixinDialog.get(), phraseDialog.get()}) {
        models.watchLists(*dialog);
        dialog->show();
    }
    // Comes last, so that whatever building and showing the dialogs sent or displayed is not
    // counted by a test.
    mainWindow.clearLogs();
    prompter.clear();
}

namespace {

void stored(int result)
{
    // A failed store is reported without ending the test, so the helper still goes on to return an
    // id.
    EXPECT_EQ(result, CShuJuKu::kDone);
}

} // namespace

qint32 CatalogueTest::addShop(const QString& name)
{
    stored(CShuJuKu().AddDianPu(name));
    // Takes the highest id of the owner as the one just stored, so nothing else may add to the
    // table between the two calls.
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
    // Tests whether a buyer has been stored yet, not its id. Later tasks in the same test share
    // that buyer.
    if (!m_taskBuyer)
        m_taskBuyer = addBuyer(QStringLiteral("下单人"), -1);
    CRenWu task = Sample::task(shopId, *m_taskBuyer, 2018, 11, 9);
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
    // One value is bound, so the query needs exactly one placeholder.
    query.addBindValue(kOwner);
    EXPECT_TRUE(query.exec()) << select.toStdString() << ": " << query.lastError().text().toStdString();
    QStringList values;
    // A failed query or one without rows gives an empty list, which idOf turns into -1. An
    // aggregate such as max() over no rows still returns one row holding null; that becomes an
    // empty text and then id 0.
    while (query.next())
        values << query.value(0).toString();
    return values;
}

void CatalogueTest::execute(const QString& statement) const
{
    CShuJuKu db;
    QSqlQuery query(db.connection().database());
    // Runs the text as it stands with nothing bound, so names and values must already be in it.
    EXPECT_TRUE(query.exec(statement)) << statement.toStdString() << ": " << query.lastError().text().toStdString();
}
