/*
 * Checks that texts beginning like a byte order mark pass through the store unchanged, on each
 * backend. The column test turns record kinds of different types into one list of TextColumn,
 * whose functions insert or change a row, load the account again and answer what came back, so a
 * single loop serves them all. The other tests take roads outside that list: duplicate checks with
 * the import's batch, registration and login, and the administrator's announcements. SetUp stores
 * the parent rows first, because items, keywords and phrases refer to them.
 */
#include "store/BuyerBatch.h"
#include "store/SqlText.h"
#include "store/Statement.h"
#include "store/StoredText.h"
#include "tests/support/OperationsFixture.h"

#include <functional>

namespace {

// Texts that begin as UTF-16 byte order marks do, little-endian and big-endian: a store that
// binds texts as UTF-16 loses the first or byte-swaps the rest.
const QString kMarks[] = {QString(QChar(0xFEFF)), QString(QChar(0xFFFE))};

// The texts with every character outside ASCII as its code, for a failure to show.
std::string codes(const QStringList& texts)
{
    std::string shown;
    for (const QString& text : texts) {
        // Goes by UTF-16 unit, so U+FEFF before "ab" shows as "<U+FEFF>ab", and a character beyond
        // 16 bits shows as two codes.
        for (const QChar c : text)
            shown += c.unicode() < 0x80 ? std::string(1, char(c.unicode()))
                                        : "<U+" + QString::number(c.unicode(), 16).toUpper().toStdString() + ">";
        shown += ' ';
    }
    return shown;
}

class TextBindingTest : public OperationsTest {
protected:
    void SetUp() override
    {
        // The base makes the database ready, so it comes before any row is stored.
        OperationsTest::SetUp();
        CDianPu shop;
        shop.DianPu = QStringLiteral("父店");
        parents.shop = storeStraight(shop);
        // Needs the shop's id from the line before, so the order of the two matters.
        parents.item = storeStraight(item(parents.shop, QStringLiteral("父货号")));
        CFenZu group;
        group.FenZu = QStringLiteral("父分组");
        parents.group = storeStraight(group);
    }

    // Ids of the rows that child records point at; 0 until SetUp has stored them.
    struct {
        qint32 shop = 0;
        qint32 item = 0;
        qint32 group = 0;
    } parents;
};

// One text column of a record kind, and how the store inserts, loads and changes its records.
struct TextColumn {
    std::string name;
    // Inserts a record whose column holds the text, loads the account and answers the
    // column of the newest row; nothing when the insert or the load did not work.
    std::function<std::optional<QString>(CShuJuKu&, const QString&)> insertAndLoad;
    // Changes the column of the newest row to the text, loads again and answers it; null
    // for a kind the store never changes.
    std::function<std::optional<QString>(CShuJuKu&, const QString&)> updateAndLoad;
};

// Hides the record's type behind the two functions of a TextColumn. The closures capture by copy,
// since they outlive this call. What they copy of the field is a pointer into the table that
// recordTable() answers, so that table must live on as well.
template <typename Record, typename List>
TextColumn textColumn(const QString& column, std::function<Record(int serial)> base, std::shared_ptr<int> serial,
                      List AccountSnapshot::*copy, void (CShuJuKu::*load)(),
                      std::function<int(CShuJuKu&, const Record&)> add,
                      std::function<int(CShuJuKu&, const Record&, const Record&)> change)
{
    const RecordTable<Record>& t = recordTable<Record>();
    const FieldMap<Record>* field = &t.field(column);
    // Loads the list afresh, so the answer comes from the database and not from memory. It takes
    // the last row as the newest, which relies on the load putting rows in order of insertion.
    const auto newest = [=](CShuJuKu& db) -> std::optional<Record> {
        (db.*load)();
        const List& rows = db.account.*copy;
        if (rows.size() == 0)
            return std::nullopt;
        return rows[rows.size() - 1];
    };
    // Reads the column through the same field map that the store binds with, so no code per column
    // is needed.
    const auto textOf = [=](const std::optional<Record>& r) {
        return r ? std::optional(field->bind(*r).toString()) : std::nullopt;
    };
    TextColumn c{(t.table + u'.' + column).toStdString(),
                 [=](CShuJuKu& db, const QString& text) -> std::optional<QString> {
                     // A new number for each insert keeps the rest of the record unique. The text
                     // under test is then written over its one column, even where that is the
                     // numbered one.
                     Record r = base(++*serial);
                     field->read(r, text);
                     if (add(db, r) != CShuJuKu::kDone)
                         return std::nullopt;
                     return textOf(newest(db));
                 },
                 {}};
    // Without a change function updateAndLoad stays empty, and the test skips the update.
    if (change) {
        c.updateAndLoad = [=](CShuJuKu& db, const QString& text) -> std::optional<QString> {
            // The old record is the row as loaded, and the new one is a copy that differs in this
            // column alone.
            const std::optional<Record> old = newest(db);
            if (!old)
                return std::nullopt;
            Record now = *old;
            field->read(now, text);
            if (change(db, *old, now) != CShuJuKu::kDone)
                return std::nullopt;
            return textOf(newest(db));
        };
    }
    return c;
}

// Makes one TextColumn for each name, with the same functions and one counter. With three columns
// and two marks, as for CHuoHao, the six inserts get the numbers 1 to 6. A counter for each column
// would start again at 1 and repeat an item number.
template <typename Record, typename List>
std::vector<TextColumn> textColumns(const QStringList& columns, std::function<Record(int)> base,
                                    List AccountSnapshot::*copy, void (CShuJuKu::*load)(),
                                    std::function<int(CShuJuKu&, const Record&)> add,
                                    std::function<int(CShuJuKu&, const Record&, const Record&)> change = {})
{
    // The records of a kind differ in what the store keeps unique (a WangWang, an item number).
    const auto serial = std::make_shared<int>(0);
    std::vector<TextColumn> all;
    // The counter is handed on as a shared pointer, so the closures go on raising the same number
    // after this call has returned.
    for (const QString& column : columns)
        all.push_back(textColumn<Record, List>(column, base, serial, copy, load, add, change));
    return all;
}

TEST_P(TextBindingTest, ATextBeginningAsAByteOrderMarkIsStoredLoadedAndChangedAsTyped)
{
    // The closures below hold this by reference, which is sound because they are called in this
    // test alone.
    const auto numbered = [](const char* text, int serial) {
        return QString::fromUtf8(text) + QString::number(serial);
    };
    std::vector<TextColumn> columns;
    const auto add = [&](std::vector<TextColumn> more) { columns.insert(columns.end(), more.begin(), more.end()); };
    // UpdateDianPu takes the old record and the new text, unlike the kinds whose update takes two
    // records. These lambdas bring them to one form.
    add(textColumns<CDianPu>(
        {QStringLiteral("DianPu")}, [](int) { return CDianPu{}; }, &AccountSnapshot::arrDianPu, &CShuJuKu::LoadDianPu,
        [](CShuJuKu& db, const CDianPu& r) { return db.AddDianPu(r.DianPu.str()); },
        [](CShuJuKu& db, const CDianPu& old, const CDianPu& now) { return db.UpdateDianPu(old, now.DianPu.str()); }));
    add(textColumns<CHuoHao>(
        {QStringLiteral("HuoHao"), QStringLiteral("BianTi"), QStringLiteral("LianJie")},
        [&](int serial) { return item(parents.shop, numbered("货号", serial)); }, &AccountSnapshot::arrHuoHao,
        &CShuJuKu::LoadHuoHao, [](CShuJuKu& db, const CHuoHao& r) { return db.AddHuoHao(r); },
        [](CShuJuKu& db, const CHuoHao& old, const CHuoHao& now) { return db.UpdateHuoHao(old, now); }));
    add(textColumns<CGuanJianZi>(
        {QStringLiteral("GuanJianZi")},
        [&](int) {
            CGuanJianZi keyword;
            keyword.HuoHaoId = parents.item;
            return keyword;
        },
        &AccountSnapshot::arrGuanJianZi, &CShuJuKu::LoadGuanJianZi,
        [](CShuJuKu& db, const CGuanJianZi& r) { return db.AddGuanJianZi(r); },
        [](CShuJuKu& db, const CGuanJianZi& old, const CGuanJianZi& now) {
            return db.UpdateGuanJianZi(old, now.GuanJianZi.str());
        }));
    add(textColumns<CGuiShuWeiXin>(
        {QStringLiteral("WeiXin")}, [](int) { return CGuiShuWeiXin{}; }, &AccountSnapshot::arrWeiXin,
        &CShuJuKu::LoadWeiXin, [](CShuJuKu& db, const CGuiShuWeiXin& r) { return db.AddWeiXin(r.WeiXin.str()); },
        [](CShuJuKu& db, const CGuiShuWeiXin& old, const CGuiShuWeiXin& now) { return db.UpdateWeiXin(old, now); }));
    // A buyer's WangWang is never changed.
    add(textColumns<CYuTang>(
        {QStringLiteral("WangWang")}, [&](int serial) { return buyer(numbered("tb_", serial)); },
        &AccountSnapshot::arrYuTang, &CShuJuKu::LoadYuTang,
        [](CShuJuKu& db, const CYuTang& r) { return db.AddYuTang(r); }));
    // This call counts from 1 again, so its buyers get another prefix. Eight columns with two
    // marks give tb_other_1 to tb_other_16.
    add(textColumns<CYuTang>(
        {QStringLiteral("WeiXin"), QStringLiteral("XingMing"), QStringLiteral("ShouJi"), QStringLiteral("Sheng"),
         QStringLiteral("Shi"), QStringLiteral("Qu"), QStringLiteral("XiangXi"), QStringLiteral("BeiZhu")},
        [&](int serial) { return buyer(numbered("tb_other_", serial)); }, &AccountSnapshot::arrYuTang,
        &CShuJuKu::LoadYuTang, [](CShuJuKu& db, const CYuTang& r) { return db.AddYuTang(r); },
        [](CShuJuKu& db, const CYuTang& old, const CYuTang& now) { return db.UpdateYuTang(old, now); }));
    // No change function is passed here or for the phrases, so these are tested by insert alone.
    add(textColumns<CFenZu>(
        {QStringLiteral("FenZu")}, [](int) { return CFenZu{}; }, &AccountSnapshot::arrFenZu, &CShuJuKu::LoadFenZu,
        [](CShuJuKu& db, const CFenZu& r) { return db.AddFenZu(r.FenZu.str()); }));
    add(textColumns<CDuanYu>(
        {QStringLiteral("DuanYu")},
        [&](int) {
            CDuanYu phrase;
            phrase.FenZuId = parents.group;
            return phrase;
        },
        &AccountSnapshot::arrDuanYu, &CShuJuKu::LoadDuanYu,
        [](CShuJuKu& db, const CDuanYu& r) { return db.AddDuanYu(r); }));

    // One store for the whole loop, so rows gather from column to column and the newest must be
    // picked each time.
    CShuJuKu db;
    for (const TextColumn& c : columns) {
        for (const QString& mark : kMarks) {
            SCOPED_TRACE(c.name + (mark == kMarks[0] ? " U+FEFF" : " U+FFFE"));
            // Each column its own texts, since a buyer's WeChat number may not be a WangWang.
            const QString typed = mark + QString::fromStdString(c.name);
            const std::optional<QString> inserted = c.insertAndLoad(db, typed);
            EXPECT_EQ(inserted, std::optional(typed)) << codes({inserted.value_or(QStringLiteral("(none)"))});
            if (c.updateAndLoad) {
                // The mark stays in front and the text grows at the end, so the update has to bind
                // the mark once more.
                const QString changed = typed + QStringLiteral("改过");
                const std::optional<QString> updated = c.updateAndLoad(db, changed);
                EXPECT_EQ(updated, std::optional(changed)) << codes({updated.value_or(QStringLiteral("(none)"))});
            }
        }
    }
}

// Three names that differ only in the mark must count as three, both for a single insert and for
// the batch.
TEST_P(TextBindingTest, AWangWangBehindAByteOrderMarkIsAnotherWangWangToEveryDuplicateCheck)
{
    const QString plain = QStringLiteral("tb_buyer_1");
    const QString marked = kMarks[0] + plain;
    const QString swapped = kMarks[1] + plain;
    CShuJuKu db;
    ASSERT_EQ(db.AddYuTang(buyer(plain)), CShuJuKu::kDone);
    EXPECT_EQ(db.AddYuTang(buyer(marked)), CShuJuKu::kDone);
    // The same marked name a second time is refused, so the mark is compared and not dropped.
    EXPECT_EQ(db.AddYuTang(buyer(marked)), CShuJuKu::kRefusedTaken);

    // The import's road: the batch looks at the pool again within its transaction.
    const BuyerBatch::Outcome outcome = BuyerBatch::store(db.connection(), YuTangList{buyer(marked), buyer(swapped)});
    ASSERT_TRUE(outcome.stored) << outcome.failure.toStdString();
    EXPECT_EQ(outcome.taken, QList<qsizetype>{0});
    ASSERT_EQ(outcome.buyers.size(), 1) << codes({outcome.buyers[0].WangWang.str(), outcome.buyers[1].WangWang.str()});
    EXPECT_EQ(outcome.buyers[0].WangWang.str(), swapped) << codes({outcome.buyers[0].WangWang.str()});

    db.LoadYuTang();
    QStringList stored;
    for (const CYuTang& b : db.account.arrYuTang)
        stored << b.WangWang.str();
    // The plain and the marked name were added singly and the swapped one by the batch, and the
    // load gives them in that order. The refused ones left no row.
    EXPECT_EQ(stored, (QStringList{plain, marked, swapped})) << codes(stored);
}

// The account's own texts, as registration stores them, and its name as the login and the
// personal centre read it back.
TEST_P(TextBindingTest, AnAccountsTextsBeginningAsAByteOrderMarkAreStoredAndReadBackAsTyped)
{
    // Registration starts with no account logged in.
    g_nSortId = 0;
    const QString password = QStringLiteral("Secret1");
    for (const QString& mark : kMarks) {
        SCOPED_TRACE(mark == kMarks[0] ? "U+FEFF" : "U+FFFE");
        // Account name, name, phone and security question, in the order of the columns read below,
        // so the two lists can be compared as they are.
        const QStringList typed{mark + QStringLiteral("zhang"), mark + QStringLiteral("张三"),
                                mark + QStringLiteral("13800138000"), mark + QStringLiteral("我的小学叫什么")};
        CShuJuKu db;
        ASSERT_EQ(db.Register(typed[0], password, typed[1], typed[2], QStringLiteral("code123"), typed[3],
                              QStringLiteral("第一小学")),
                  0);
        // Success is 1 here but 0 for Register and QueryAccountInfo. The login also sets
        // g_nSortId, which the SELECT below uses to find the row.
        ASSERT_EQ(db.Login(typed[0], password), 1);
        ASSERT_EQ(db.QueryAccountInfo(), 0);
        EXPECT_EQ(db.szAccountName.str(), typed[0]) << codes({db.szAccountName.str()});

        QStringList columns;
        for (const char* column : {"ZhangHao", "XingMing", "ShouJi", "MiBaoWen"})
            columns << StoredText::asBytes(db.connection().backend(), QString::fromLatin1(column));
        Statement stored(db.connection(),
                         QStringLiteral("SELECT %1 FROM YongHu WHERE SortId = ?").arg(columns.join(u',')), {g_nSortId});
        ASSERT_TRUE(stored.exec() && stored.query().next());
        QStringList read;
        for (int c = 0; c < typed.size(); ++c)
            read << StoredText::read(stored.query().value(c));
        EXPECT_EQ(read, typed) << codes(read);
        // On a shared server the login went on as the account's role, which may not register.
        database.makeCurrent();
        // Logs the account out, so the round for the second mark begins as the first did.
        g_nSortId = 0;
    }
}

// What the administrator publishes, as every client reads it before and after the login.
TEST_P(TextBindingTest, AnAnnouncementAndAVersionBeginningAsAByteOrderMarkReadBackAsPublished)
{
    for (const QString& mark : kMarks) {
        SCOPED_TRACE(mark == kMarks[0] ? "U+FEFF" : "U+FFFE");
        const QStringList published{mark + QStringLiteral("今晚停机"), mark + QStringLiteral("2019.01.01.01"),
                                    mark + QStringLiteral("https://example.lan/新版.zip")};
        // Clears what the round before published, so the queries below can find nothing but this
        // round's rows.
        sql(QStringLiteral("DELETE FROM GongGao"));
        sql(QStringLiteral("DELETE FROM GengXin"));
        CShuJuKu db;
        // Through the store's statements, which bind texts as the administrator's program does.
        Statement notice(db.connection(), QStringLiteral("INSERT INTO GongGao (GongGao) VALUES (?)"),
                         {sqlText(published[0])});
        Statement version(db.connection(), QStringLiteral("INSERT INTO GengXin (BanBen, DiZhi) VALUES (?, ?)"),
                          {sqlText(published[1]), sqlText(published[2])});
        ASSERT_TRUE(notice.exec() && version.exec());
        // QueryNotices reports success with 1, QueryVersion with 0. The texts they read are left
        // in the store's members compared below.
        ASSERT_EQ(db.QueryNotices(), 1);
        ASSERT_EQ(db.QueryVersion(), 0);
        const QStringList read{db.szNotice.str(), db.szLatestVersion.str(), db.szDownloadUrl.str()};
        EXPECT_EQ(read, published) << codes(read);
    }
}

QUORVANE_ON_EVERY_BACKEND(TextBindingTest);

} // namespace
