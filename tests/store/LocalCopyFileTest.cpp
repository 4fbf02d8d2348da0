/*
 * Writes copies of an account to a file in a temporary folder, reads them back and checks that
 * they return whole or are refused for the expected reason. sampleCopy() makes the account,
 * LocalCopyFile::encode() turns it into bytes, and either LocalCopyFile::write() or the fixture's
 * put() stores them under the path that belongs to kOrigin. The damage cases change such bytes
 * before they are read. Several patch offsets worked out by headerSize(), so a change of the
 * header's layout has to be made there too.
 */
#include "store/LocalCopyFile.h"

#include "store/ConnectionSettings.h"
#include "tests/support/FileModes.h"
#include "tests/support/RecordFields.h"
#include "tests/support/SampleRecords.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using LocalCopyFile::Refusal;

const LocalCopyOrigin kOrigin{QStringLiteral("db.example.com:5432"), QStringLiteral("team"),
                              QStringLiteral("qv_0123456789abcdef0123456789abcdef01234567"), 7};

// Texts a copy must give back unchanged, however odd: what Qt's drivers would lose, halves
// of nothing, a NUL inside, and the longest a field holds.
QStringList oddTexts()
{
    // The null text comes first, so the first shop in sampleCopy() has an empty name. The length 3
    // is given because fromUtf16() would otherwise stop at the NUL.
    return {QString(),
            QStringLiteral("\uFEFF开头的字节序记号"),
            QStringLiteral("\uFFFE"),
            QStringLiteral("表情😀与组合字符e\u0301"),
            QString::fromUtf16(u"前\0后", 3),
            QStringLiteral("制表\t换行\n回车\r引号\"'反斜杠\\"),
            QString(299, QChar(u'长'))};
}

// An account with records of every kind, every text field given each odd text in turn.
LocalCopy sampleCopy()
{
    LocalCopy copy;
    copy.origin = kOrigin;
    copy.mark = QByteArray(LocalCopy::kMarkSize, '\x5a');
    copy.position = 1'234'567'890'123;
    AccountSnapshot& a = copy.account;
    const QStringList texts = oddTexts();
    // Each kind of record has its own range of ids, so one read into the wrong list shows. Linked
    // ids agree: for i = 2 the item is 202, and the arrGuanJianZi row carries 202 beside 302.
    for (int i = 0; i < texts.size(); ++i) {
        const QString& t = texts[i];
        a.arrDianPu.append({100 + i, t});
        CYuTang b = Sample::buyer(QStringLiteral("tb_%1").arg(i));
        b.YuTangId = 1000 + i;
        b.XingMing = t;
        b.BeiZhu = t;
        b.XiangXi = t;
        b.WeiXinId = i % 2 ? -1 : 3;
        a.arrYuTang.append(b);
        CHuoHao item = Sample::item(100 + i, t);
        item.HuoHaoId = 200 + i;
        item.LianJie = t;
        a.arrHuoHao.append(item);
        a.arrGuanJianZi.append({200 + i, t, 300 + i});
        a.arrWeiXin.append({400 + i, t});
        a.arrFenZu.append({500 + i, t});
        a.arrDuanYu.append({500 + i, 600 + i, t + t});
    }
    // Fills every third position and leaves those between empty, so both kinds are stored.
    // Position 0 gets 5 tasks, 3 gets 20, 6 gets 35 and 9 gets 50.
    for (int k = 0; k < kShopPositions; k += 3) {
        for (int n = 0; n < 5 * (k + 1); ++n) {
            // n % 7 stays within the seven buyers made above, 1000 to 1006. The day stops at 28 so
            // that it exists in each month: n = 29 gives month 6, day 2.
            CRenWu task = Sample::task(100 + k, 1000 + n % 7, 2026, 1 + n % 12, 1 + n % 28);
            task.RenWuId = k * 1000 + n;
            task.BenJin = n % 2 ? std::numeric_limits<qint32>::max() : std::numeric_limits<qint32>::min();
            a.arrRenWu[k].append(task);
        }
    }
    return copy;
}

// Where the first shop's count begins: after the stamp, the origin, the mark and the position.
qsizetype headerSize(const LocalCopyStamp& stamp, const LocalCopyOrigin& origin)
{
    const auto text = [](const QString& t) { return 4 + 2 * t.size(); };
    // In order: the magic, the format number at byte 8, the program version from byte 12, the
    // schema number, the three origin texts, the account number, the mark and the position. A text
    // is a four-byte length and two bytes for each UTF-16 unit, so "team" takes 4 + 8 = 12.
    return 8 + 4 + text(stamp.program) + 4 + text(origin.server) + text(origin.database) + text(origin.login) + 4 +
           LocalCopy::kMarkSize + 8;
}

// A file that the checksum does not catch: bytes changed and sealed again, as someone
// who knows the format would.
QByteArray forged(QByteArray file, const std::function<void(QByteArray&)>& change)
{
    // The old checksum goes first, so bytes that change appends end up in front of the new one.
    // Offsets counted from the start of the file stay the same.
    file.chop(LocalCopyFile::kChecksumSize);
    change(file);
    return LocalCopyFile::sealed(file);
}

} // namespace

namespace {

// GoogleTest builds a new fixture for each test, so each starts with an empty temporary folder.
// The subfolder "copies" does not exist until put(), a test or LocalCopyFile::write() creates it.
class LocalCopyFileTest : public ::testing::Test {
protected:
    QString path() const { return LocalCopyFile::pathIn(dir.filePath(QStringLiteral("copies")), kOrigin); }
    // Stores the bytes with plain Qt calls, so a damage test does not depend on how
    // LocalCopyFile::write() replaces a file.
    void put(const QByteArray& bytes) const
    {
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("copies"))));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // Empty when the copy was read, so comparing the answer with a Refusal fails the test, where a
    // plain std::get would throw.
    static std::optional<Refusal> refusalOf(const LocalCopyFile::Read& read)
    {
        if (const Refusal* refusal = std::get_if<Refusal>(&read))
            return *refusal;
        return std::nullopt;
    }

    QTemporaryDir dir;
};

TEST_F(LocalCopyFileTest, EveryRecordComesBackAsItWasWrittenWithItsOriginAndPosition)
{
    const LocalCopy written = sampleCopy();
    ASSERT_TRUE(LocalCopyFile::write(path(), LocalCopyFile::encode(written)));
    const LocalCopyFile::Read read = LocalCopyFile::read(path(), kOrigin);
    // The text after << is evaluated only when the assertion fails, which is when there is a
    // Refusal to get; otherwise std::get would throw.
    ASSERT_TRUE(std::holds_alternative<LocalCopy>(read)) << int(std::get<Refusal>(read));
    const LocalCopy& copy = std::get<LocalCopy>(read);
    EXPECT_EQ(copy.origin, kOrigin);
    EXPECT_EQ(copy.mark, written.mark);
    EXPECT_EQ(copy.position, written.position);
    EXPECT_EQ(accountLines(copy.account), accountLines(written.account));
    // Compared as texts, not only as the lines above, which a lossy conversion could pass.
    for (qsizetype i = 0; i < written.account.arrYuTang.size(); ++i)
        EXPECT_EQ(copy.account.arrYuTang[i].BeiZhu.str(), written.account.arrYuTang[i].BeiZhu.str()) << i;
    // sampleCopy() gives position 9 its 5 * (9 + 1) = 50 tasks and skips position 1, so lists
    // shifted against each other would show.
    EXPECT_EQ(copy.account.arrRenWu[9].size(), 50);
    EXPECT_TRUE(copy.account.arrRenWu[1].isEmpty());
}

TEST_F(LocalCopyFileTest, AnEmptyAccountAndAShortMarkComeBackToo)
{
    LocalCopy written;
    written.origin = kOrigin;
    written.mark = QByteArrayLiteral("short");
    ASSERT_TRUE(LocalCopyFile::write(path(), LocalCopyFile::encode(written)));
    const LocalCopyFile::Read read = LocalCopyFile::read(path(), kOrigin);
    ASSERT_TRUE(std::holds_alternative<LocalCopy>(read));
    // A mark shorter than kMarkSize is filled up with zero bytes, here kMarkSize - 5 of them.
    EXPECT_EQ(std::get<LocalCopy>(read).mark, QByteArrayLiteral("short") + QByteArray(LocalCopy::kMarkSize - 5, '\0'));
    EXPECT_EQ(accountLines(std::get<LocalCopy>(read).account), accountLines(written.account));
}

TEST_F(LocalCopyFileTest, TheFileIsPrivateAndReplacedWholeLeavingNothingBeside)
{
    // With no umask the modes checked below are the ones write() asked for. A umask of 077 would
    // turn 0666 into 0600 and hide a file created too open.
    const ScopedUmask permissive(0);
    ASSERT_TRUE(LocalCopyFile::write(path(), LocalCopyFile::encode(sampleCopy())));
    LocalCopy second = sampleCopy();
    second.position = 5;
    ASSERT_TRUE(LocalCopyFile::write(path(), LocalCopyFile::encode(second)));
    EXPECT_EQ(fileMode(path()), 0600u);
    // Nothing else in this test creates the folder, so this is the mode write() gave it.
    EXPECT_EQ(fileMode(dir.filePath(QStringLiteral("copies"))), 0700u);
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("copies"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
    const LocalCopyFile::Read read = LocalCopyFile::read(path(), kOrigin);
    ASSERT_TRUE(std::holds_alternative<LocalCopy>(read));
    EXPECT_EQ(std::get<LocalCopy>(read).position, 5);
}

TEST_F(LocalCopyFileTest, AWriteThatStoppedHalfWayDoesNotStopTheNext)
{
    put(LocalCopyFile::encode(sampleCopy()));
    QFile stale(path() + QStringLiteral(".part"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("half");
    stale.close();
    LocalCopy next = sampleCopy();
    next.position = 9;
    ASSERT_TRUE(LocalCopyFile::write(path(), LocalCopyFile::encode(next)));
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral(".part")));
    EXPECT_EQ(std::get<LocalCopy>(LocalCopyFile::read(path(), kOrigin)).position, 9);
}

TEST_F(LocalCopyFileTest, EachServerDatabaseAndAccountHasAFileOfItsOwnBesideTheEmbeddedDatabase)
{
    const QString folder = dir.path();
    const QString mine = LocalCopyFile::pathIn(folder, kOrigin);
    EXPECT_EQ(mine, LocalCopyFile::pathIn(folder, kOrigin));
    EXPECT_EQ(QFileInfo(mine).absolutePath(), QFileInfo(folder).absoluteFilePath());
    QSet<QString> paths{mine};
    for (const auto& change : std::vector<std::function<void(LocalCopyOrigin&)>>{
             [](LocalCopyOrigin& o) { o.server = QStringLiteral("db.example.com:5433"); },
             [](LocalCopyOrigin& o) { o.database = QStringLiteral("team2"); },
             [](LocalCopyOrigin& o) { o.login = QStringLiteral("qv_other"); },
             [](LocalCopyOrigin& o) { o.account = 8; },
             // Parts that would run together as one text.
             [](LocalCopyOrigin& o) {
                 // Moves the database's first letter to the server, giving "db.example.com:5432t"
                 // and "eam". Joined without a separator or length, the two would read the same as
                 // kOrigin's.
                 o.server += o.database.left(1);
                 o.database.remove(0, 1);
             }}) {
        LocalCopyOrigin other = kOrigin;
        change(other);
        paths.insert(LocalCopyFile::pathIn(folder, other));
    }
    // kOrigin's own path and the five changed ones; two origins sharing a file would make the set
    // smaller.
    EXPECT_EQ(paths.size(), 6);
    EXPECT_NE(QFileInfo(LocalCopyFile::defaultFolder()).absoluteFilePath(),
              QFileInfo(ConnectionSettings::defaultDatabaseFile()).absoluteFilePath());
    EXPECT_EQ(QFileInfo(LocalCopyFile::defaultFolder()).absolutePath(),
              QFileInfo(ConnectionSettings::defaultDatabaseFile()).absolutePath());
}

// One way to spoil a file and the refusal it must bring. make gets the bytes of a good copy and
// may ignore them and encode another; name also goes into the test's name.
struct Damage {
    const char* name;
    std::function<QByteArray(const QByteArray& file)> make;
    Refusal refusal;
};

// Where the first shop's count begins. Worked out when a test runs: the stamp reads the
// schema's steps, which must not be made before every file's constants are.
qsizetype firstCount()
{
    return headerSize(LocalCopyStamp::current(), kOrigin);
}

// Overwrites four bytes in place, little-endian as the file stores numbers. The caller makes sure
// that at + 4 lies within bytes.
void putU32(QByteArray& bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// The functions run when a test calls them, not while this table is built. Cases named as sealed
// carry a matching checksum, so their refusal has to come from a check of the contents.
const std::vector<Damage> kDamages = {
    {"empty", [](const QByteArray&) { return QByteArray(); }, Refusal::Damaged},
    {"only the magic", [](const QByteArray& f) { return f.left(8); }, Refusal::Damaged},
    {"cut in the header", [](const QByteArray& f) { return f.left(30); }, Refusal::Damaged},
    {"cut in a record", [](const QByteArray& f) { return f.left(f.size() / 2); }, Refusal::Damaged},
    {"cut in the checksum", [](const QByteArray& f) { return f.chopped(1); }, Refusal::Damaged},
    {"a byte more", [](const QByteArray& f) { return f + 'x'; }, Refusal::Damaged},
    {"a byte in the middle changed",
     [](const QByteArray& f) {
         QByteArray d = f;
         d[d.size() / 2] = char(d[d.size() / 2] ^ 0x01);
         return d;
     },
     Refusal::Damaged},
    {"another file's magic",
     [](const QByteArray& f) {
         QByteArray d = f;
         d.replace(0, 6, "SQLite");
         return d;
     },
     Refusal::Damaged},
    {"another format",
     [](const QByteArray& f) {
         // The checksum is not made anew, yet the answer must be OtherVersion and not Damaged: the
         // format number is judged before the checksum, which another format might compute
         // differently.
         QByteArray d = f;
         putU32(d, 8, 2);
         return d;
     },
     Refusal::OtherVersion},
    {"another program version",
     [](const QByteArray&) {
         // Encoded anew and not patched, because the longer version text moves what comes after
         // it. The checksum fits, so the stamp alone causes the refusal.
         LocalCopyStamp older = LocalCopyStamp::current();
         older.program += QStringLiteral(".1");
         return LocalCopyFile::encode(sampleCopy(), older);
     },
     Refusal::OtherVersion},
    {"another schema version",
     [](const QByteArray&) {
         LocalCopyStamp older = LocalCopyStamp::current();
         older.schema -= 1;
         return LocalCopyFile::encode(sampleCopy(), older);
     },
     Refusal::OtherVersion},
    {"another server",
     [](const QByteArray&) {
         // Just the port is gone: a server named without one is not taken for the same server with
         // it.
         LocalCopy c = sampleCopy();
         c.origin.server = QStringLiteral("db.example.com");
         return LocalCopyFile::encode(c);
     },
     Refusal::Foreign},
    {"another database",
     [](const QByteArray&) {
         LocalCopy c = sampleCopy();
         c.origin.database = QStringLiteral("Team");
         return LocalCopyFile::encode(c);
     },
     Refusal::Foreign},
    {"another account's role",
     [](const QByteArray&) {
         LocalCopy c = sampleCopy();
         c.origin.login = QStringLiteral("qv_ffff");
         return LocalCopyFile::encode(c);
     },
     Refusal::Foreign},
    {"another account",
     [](const QByteArray&) {
         LocalCopy c = sampleCopy();
         c.origin.account = 8;
         return LocalCopyFile::encode(c);
     },
     Refusal::Foreign},
    {"a count of four thousand million shops, sealed",
     [](const QByteArray& f) { return forged(f, [](QByteArray& d) { putU32(d, firstCount(), 0xFFFFFFFFu); }); },
     Refusal::Damaged},
    {"a count one more than the shops, sealed",
     [](const QByteArray& f) {
         // Turns 7 shops into 8, so the reader would have to make an eighth out of bytes that
         // belong to what follows.
         return forged(f, [](QByteArray& d) {
             putU32(d, firstCount(), qFromLittleEndian<quint32>(d.constData() + firstCount()) + 1);
         });
     },
     Refusal::Damaged},
    {"a shop name longer than a name is, sealed",
     [](const QByteArray& f) {
         // Skips the four-byte count and the first shop's four-byte id to reach the length of its
         // name, two bytes wide here. That name is empty in sampleCopy(), so the length goes from
         // 0 to 22.
         return forged(f, [](QByteArray& d) { qToLittleEndian(quint16(22), d.data() + firstCount() + 8); });
     },
     Refusal::Damaged},
    {"a header text of two thousand million characters, sealed",
     [](const QByteArray& f) { return forged(f, [](QByteArray& d) { putU32(d, 12, 0x7FFFFFFFu); }); },
     Refusal::Damaged},
    {"a negative position, sealed",
     [](const QByteArray& f) {
         return forged(f, [](QByteArray& d) { qToLittleEndian(qint64(-1), d.data() + firstCount() - 8); });
     },
     Refusal::Damaged},
    {"bytes after the last record, sealed",
     [](const QByteArray& f) { return forged(f, [](QByteArray& d) { d.append(4, '\0'); }); }, Refusal::Damaged},
};

// Adds the parameter through WithParamInterface, so plain TEST_F tests can go on using
// LocalCopyFileTest without one.
class LocalCopyDamageTest : public LocalCopyFileTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(LocalCopyDamageTest, IsRefusedWhole)
{
    put(GetParam().make(LocalCopyFile::encode(sampleCopy())));
    EXPECT_EQ(refusalOf(LocalCopyFile::read(path(), kOrigin)), GetParam().refusal);
}

// The forgeries above change what they say they change: the same sealing of a position
// that makes sense is read.
TEST_F(LocalCopyFileTest, AFileSealedAgainAfterASensibleChangeIsRead)
{
    // Patches the same eight bytes as the negative position in kDamages, so a wrong offset there
    // would show here as a position other than 42.
    put(forged(LocalCopyFile::encode(sampleCopy()),
               [](QByteArray& d) { qToLittleEndian(qint64(42), d.data() + firstCount() - 8); }));
    const LocalCopyFile::Read read = LocalCopyFile::read(path(), kOrigin);
    ASSERT_TRUE(std::holds_alternative<LocalCopy>(read));
    EXPECT_EQ(std::get<LocalCopy>(read).position, 42);
    EXPECT_EQ(accountLines(std::get<LocalCopy>(read).account), accountLines(sampleCopy().account));
}

// GoogleTest takes letters, digits and underscores in a test name, so "a byte more" becomes
// a_byte_more. Two cases must not end up with the same name.
INSTANTIATE_TEST_SUITE_P(Cases, LocalCopyDamageTest, ::testing::ValuesIn(kDamages), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

TEST_F(LocalCopyFileTest, WhatIsNoPlainFileOfThisUserIsRefusedUnread)
{
    EXPECT_EQ(refusalOf(LocalCopyFile::read(path(), kOrigin)), Refusal::Missing);
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("copies"))));
    const QByteArray name = QFile::encodeName(path());
    struct Case {
        const char* name;
        std::function<bool()> make;
    };
    // A good copy outside the folder, so the link to it is refused for being a link and not for
    // its contents.
    const QString real = dir.filePath(QStringLiteral("real.copy"));
    {
        QFile file(real);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(LocalCopyFile::encode(sampleCopy()));
    }
    // Opening a pipe for reading normally waits until somebody opens it to write, so a reader that
    // did so would hang this test.
    const std::vector<Case> cases = {{"a pipe nobody writes to", [&] { return ::mkfifo(name.constData(), 0600) == 0; }},
                                     {"a link to a good copy", [&] { return QFile::link(real, path()); }},
                                     {"a folder", [&] { return QDir().mkdir(path()); }},
                                     // Sparse: larger than any copy, without the bytes.
                                     {"a file larger than any copy", [&] {
                                          QFile file(path());
                                          return file.open(QIODevice::WriteOnly) &&
                                                 file.resize(LocalCopyFile::kLargestFile + 1);
                                      }}};
    // The cases share one path, so each is removed before the next is made. unlink() takes away
    // the pipe, the link itself and the large file, rmdir() the folder; the call that does not
    // apply fails without effect.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make());
        EXPECT_EQ(refusalOf(LocalCopyFile::read(path(), kOrigin)), Refusal::Damaged);
        ::unlink(name.constData());
        ::rmdir(name.constData());
    }
}

} // namespace
