#include "store/LocalCopyFile.h"

#include "platform/OpenFile.h"
#include "platform/PrivateFiles.h"
#include "store/RecordTables.h"
#include "store/SchemaVersion.h"
#include "store/TextArena.h"
#include "version/ProgramVersion.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <sodium.h>
#include <sys/stat.h>

// Texts are kept as the records hold them, UTF-16 in the machine's order: a copy is read
// by the machine that wrote it.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);

LocalCopyStamp LocalCopyStamp::current()
{
    return {programVersion(), SchemaVersion::latest(SchemaVersion::steps())};
}

namespace LocalCopyFile {

namespace {

constexpr char kMagic[8] = {'Q', 'V', 'C', 'O', 'P', 'Y', '\r', '\n'};
constexpr quint32 kFormat = 1;
static_assert(kChecksumSize == crypto_generichash_BYTES);
// The texts of the stamp and the origin: a server address, a database's and a role's name.
constexpr quint32 kLongestHeaderText = 1024;

// The account's lists in the order the file holds them, for the writer and the reader alike.
template <typename Account, typename F>
void eachList(Account& a, F f)
{
    f(a.arrDianPu);
    f(a.arrYuTang);
    f(a.arrHuoHao);
    f(a.arrGuanJianZi);
    f(a.arrWeiXin);
    f(a.arrFenZu);
    f(a.arrDuanYu);
    for (auto& shop : a.arrRenWu)
        f(shop);
}

class Writer {
public:
    explicit Writer(qsizetype expected) { m_bytes.reserve(expected); }

    void raw(const void* data, qsizetype size) { m_bytes.append(static_cast<const char*>(data), size); }
    void u32(quint32 v)
    {
        v = qToLittleEndian(v);
        raw(&v, sizeof v);
    }
    void i32(qint32 v) { u32(quint32(v)); }
    void i64(qint64 v)
    {
        v = qToLittleEndian(v);
        raw(&v, sizeof v);
    }
    // Lengths count code units, and every value is a whole number of them: the texts stay
    // two-byte aligned.
    void headerText(const QString& t)
    {
        u32(quint32(t.size()));
        units(t);
    }
    // A field holds fewer than 65,536 code units (FixedText).
    void fieldText(const QString& t)
    {
        const quint16 n = qToLittleEndian(quint16(t.size()));
        raw(&n, sizeof n);
        units(t);
    }

    template <typename Record>
    void record(const Record& r)
    {
        for (const FieldMap<Record>& f : recordTable<Record>().fields) {
            if (f.getInt)
                i32(f.getInt(r));
            else
                fieldText(f.getText(r));
        }
    }
    template <typename List>
    void list(const List& records)
    {
        u32(quint32(records.size()));
        for (const auto& r : records)
            record(r);
    }

    QByteArray take() { return std::move(m_bytes); }

private:
    void units(const QString& t) { raw(t.utf16(), t.size() * qsizetype(sizeof(char16_t))); }

    QByteArray m_bytes;
};

class Reader {
public:
    explicit Reader(QByteArrayView bytes)
        : m_at(bytes.data())
        , m_end(bytes.data() + bytes.size())
    {
    }

    bool failed() const { return m_failed; }
    bool atEnd() const { return m_at == m_end; }
    qsizetype left() const { return m_end - m_at; }

    bool raw(void* into, qsizetype size)
    {
        if (m_failed || size > left())
            return fail();
        std::memcpy(into, m_at, size_t(size));
        m_at += size;
        return true;
    }
    quint32 u32()
    {
        quint32 v = 0;
        raw(&v, sizeof v);
        return qFromLittleEndian(v);
    }
    qint32 i32() { return qint32(u32()); }
    qint64 i64()
    {
        qint64 v = 0;
        raw(&v, sizeof v);
        return qFromLittleEndian(v);
    }
    QString headerText()
    {
        const quint32 n = u32();
        if (n > kLongestHeaderText)
            fail();
        return units(n);
    }
    // A text of a field, no longer than the field holds: no writer stores more.
    QString fieldText(qsizetype maxLength)
    {
        quint16 n = 0;
        raw(&n, sizeof n);
        n = qFromLittleEndian(n);
        if (n > maxLength)
            fail();
        return units(n);
    }

    template <typename Record>
    Record record()
    {
        Record r;
        for (const FieldMap<Record>& f : recordTable<Record>().fields) {
            if (f.setInt)
                f.setInt(r, i32());
            else
                f.setText(r, fieldText(f.maxLength));
        }
        return r;
    }
    template <typename List>
    void list(List& into)
    {
        using Record = typename List::value_type;
        const quint32 n = u32();
        // A count the bytes left cannot hold is not believed, nor reserved for.
        if (m_failed || qint64(n) * smallest<Record>() > left()) {
            fail();
            return;
        }
        into.reserve(n);
        for (quint32 i = 0; i < n && !m_failed; ++i)
            into.append(record<Record>());
        if (m_failed)
            into = List();
    }

private:
    bool fail()
    {
        m_failed = true;
        m_at = m_end;
        return false;
    }
    QString units(qsizetype n)
    {
        const qsizetype size = n * qsizetype(sizeof(char16_t));
        if (m_failed || size > left()) {
            fail();
            return {};
        }
        QString t = m_texts.text(reinterpret_cast<const char16_t*>(m_at), n);
        m_at += size;
        return t;
    }
    // The bytes of a record whose texts are all empty.
    template <typename Record>
    static qint64 smallest()
    {
        qint64 bytes = 0;
        for (const FieldMap<Record>& f : recordTable<Record>().fields)
            bytes += f.setInt ? 4 : 2;
        return bytes;
    }

    const char* m_at;
    const char* m_end;
    bool m_failed = false;
    TextArena m_texts;
};

QByteArray checksum(QByteArrayView content)
{
    QByteArray sum(kChecksumSize, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char*>(sum.data()), size_t(sum.size()),
                       reinterpret_cast<const unsigned char*>(content.data()), size_t(content.size()), nullptr, 0);
    return sum;
}

// A guess at the bytes of the copy, so that the writer grows its buffer once or twice.
qsizetype expectedSize(const AccountSnapshot& a)
{
    qsizetype tasks = 0;
    for (const RenWuList& shop : a.arrRenWu)
        tasks += shop.size();
    return 4096 + a.arrYuTang.size() * 160 + tasks * 44 + a.arrHuoHao.size() * 120 + a.arrDuanYu.size() * 100;
}

} // namespace

QByteArray sealed(QByteArray content)
{
    content.append(checksum(content));
    return content;
}

QByteArray encode(const LocalCopy& copy, const LocalCopyStamp& stamp)
{
    const AccountSnapshot& a = copy.account;
    Writer w(expectedSize(a));
    w.raw(kMagic, sizeof kMagic);
    w.u32(kFormat);
    w.headerText(stamp.program);
    w.u32(quint32(stamp.schema));
    w.headerText(copy.origin.server);
    w.headerText(copy.origin.database);
    w.headerText(copy.origin.login);
    w.i32(copy.origin.account);
    QByteArray mark = copy.mark.left(LocalCopy::kMarkSize);
    mark.resize(LocalCopy::kMarkSize, '\0');
    w.raw(mark.constData(), mark.size());
    w.i64(copy.position);
    eachList(a, [&w](const auto& records) { w.list(records); });
    return sealed(w.take());
}

Read decode(QByteArrayView bytes, const LocalCopyOrigin& expected, const LocalCopyStamp& stamp)
{
    if (bytes.size() < qsizetype(sizeof kMagic) + 4 + kChecksumSize ||
        std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return Refusal::Damaged;
    const QByteArrayView content = bytes.first(bytes.size() - kChecksumSize);
    Reader r(content.sliced(sizeof kMagic));
    if (r.u32() != kFormat)
        return Refusal::OtherVersion;
    if (QByteArrayView(checksum(content)) != bytes.last(kChecksumSize))
        return Refusal::Damaged;

    const QString program = r.headerText();
    const int schema = int(r.u32());
    LocalCopy copy;
    copy.origin.server = r.headerText();
    copy.origin.database = r.headerText();
    copy.origin.login = r.headerText();
    copy.origin.account = r.i32();
    copy.mark.resize(LocalCopy::kMarkSize);
    r.raw(copy.mark.data(), copy.mark.size());
    copy.position = r.i64();
    if (r.failed())
        return Refusal::Damaged;
    if (program != stamp.program || schema != stamp.schema)
        return Refusal::OtherVersion;
    if (copy.origin != expected)
        return Refusal::Foreign;
    if (copy.position < 0)
        return Refusal::Damaged;

    AccountSnapshot& a = copy.account;
    eachList(a, [&r](auto& records) { r.list(records); });
    if (r.failed() || !r.atEnd())
        return Refusal::Damaged;
    return copy;
}

QString defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("copies"));
}

QString pathIn(const QString& folder, const LocalCopyOrigin& origin)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& part : {origin.server, origin.database, origin.login, QString::number(origin.account)}) {
        const QByteArray utf8 = part.toUtf8();
        // Each part with its length, so that no two origins run together into one text.
        hash.addData(QByteArray::number(utf8.size()) + ':' + utf8);
    }
    return QDir(folder).filePath(QString::fromLatin1(hash.result().toHex().left(32)) + QStringLiteral(".copy"));
}

bool write(const QString& path, const QByteArray& bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!PrivateFiles::makeFolder(folder))
        return false;
    const QString part = path + QStringLiteral(".part");
    const QByteArray partName = QFile::encodeName(part);
    // What a write that stopped half-way left is of no use.
    ::unlink(partName.constData());
    const int fd = ::open(partName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    // The rename makes the new copy the copy only once its bytes are on the disk.
    const bool written = done == bytes.size() && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(partName.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(partName.constData());
        return false;
    }
    return true;
}

Read read(const QString& path, const LocalCopyOrigin& expected, const LocalCopyStamp& stamp)
{
    // A link is not followed, nor a pipe or a device waited on.
    const OpenFile file(path, O_NOFOLLOW | O_NONBLOCK);
    if (file.fd() < 0)
        return errno == ENOENT ? Refusal::Missing : Refusal::Damaged;
    struct stat status {};
    if (::fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > kLargestFile)
        return Refusal::Damaged;
    if (status.st_uid != ::geteuid())
        return Refusal::Foreign;
    QByteArray bytes(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(file.fd(), bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    // A file that shrank while it was read is cut short; one that grew is read as it was.
    if (done != bytes.size())
        return Refusal::Damaged;
    return decode(bytes, expected, stamp);
}

} // namespace LocalCopyFile
