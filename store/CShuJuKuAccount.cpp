#include "platform/Prompter.h"
#include "store/CShuJuKu.h"
#include "store/SqlText.h"
#include "store/Statement.h"

#include <QSqlError>
#include <optional>
#include <sodium.h>

namespace {

const QString kHashFailure = QStringLiteral("密码加密失败");

// Interactive limits: about a tenth of a second and 64 MiB per hash, so a login stays
// quick while every guess against a stolen table costs as much.
std::optional<QString> hashSecret(const QString& secret)
{
    if (sodium_init() < 0)
        return std::nullopt;
    const QByteArray bytes = secret.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt;
    return QString::fromLatin1(hash);
}

bool isHash(const QString& stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX));
}

// A stored hash is only ever verified, never compared as text: typing the hash itself
// must not log in. Rows written by older clients hold the password in clear text.
bool passwordMatches(const QString& stored, const QString& typed)
{
    if (!isHash(stored))
        return stored == typed;
    if (sodium_init() < 0)
        return false;
    const QByteArray hash = stored.toLatin1();
    const QByteArray bytes = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

bool isUniqueViolation(const QSqlError& error, Backend backend)
{
    switch (backend) {
    case Backend::Postgres:
        return error.nativeErrorCode() == QLatin1String("23505");
    case Backend::Sqlite:
        return error.nativeErrorCode() == QLatin1String("2067"); // SQLITE_CONSTRAINT_UNIQUE
    case Backend::Other:                                         // refused at configuration and at start-up
        break;
    }
    return false;
}

// Runs a query and moves to its first row. Answers nothing when there is a row to read,
// noRow when there is none, and kQueryFailed when the statement failed: shown with the
// database's description, or with unreachableText when only the first row could not be read.
std::optional<int> answerUnlessFirstRow(Statement& statement, int noRow, const QString& unreachableText = {})
{
    if (!statement.exec()) {
        statement.reportFailure();
        return CShuJuKu::kQueryFailed;
    }
    if (statement.query().next())
        return std::nullopt;
    if (!statement.query().lastError().isValid())
        return noRow;
    prompt(unreachableText.isEmpty() ? statement.description() : unreachableText);
    return CShuJuKu::kQueryFailed;
}

struct Secrets {
    QString password;
    QString securityCode;
    QString answer;
};

// Replaces the clear-text secrets of an account row, left by an older client, with hashes.
// The old password in the condition keeps a change another client made in the meantime.
void rewriteWithHashes(DatabaseConnection& connection, qint32 sortId, const Secrets& stored)
{
    const auto hashed = [](const QString& value) { return isHash(value) ? std::optional(value) : hashSecret(value); };
    const std::optional<QString> password = hashed(stored.password);
    const std::optional<QString> securityCode = hashed(stored.securityCode);
    const std::optional<QString> answer = hashed(stored.answer);
    if (!password || !securityCode || !answer) {
        prompt(kHashFailure);
        return;
    }
    Statement update(
        connection,
        QStringLiteral("UPDATE YongHu SET MiMa = ?, AnQuanMa = ?, MiBaoDa = ? WHERE SortId = ? AND MiMa = ?"),
        {sqlText(*password), sqlText(*securityCode), sqlText(*answer), sortId, sqlText(stored.password)});
    if (!update.exec())
        prompt(update.description());
}

} // namespace

int CShuJuKu::Login(const QString& account, const QString& password)
{
    Statement query(m_connection,
                    QStringLiteral("SELECT SortId, ZhangHao, MiMa, AnQuanMa, MiBaoDa FROM YongHu WHERE ZhangHao = ?"),
                    {sqlText(account)});
    if (const std::optional<int> answer = answerUnlessFirstRow(query, -1))
        return *answer;
    const QSqlQuery& row = query.query();
    const qint32 sortId = row.value(0).toInt();
    const QString storedAccount = row.value(1).toString();
    const Secrets stored{row.value(2).toString(), row.value(3).toString(), row.value(4).toString()};
    query.query().finish();

    // The database may find the row for a name that differs in trailing spaces; only the
    // exact name logs in.
    if (storedAccount != account || !passwordMatches(stored.password, password))
        return 0;
    if (!isHash(stored.password))
        rewriteWithHashes(m_connection, sortId, stored);
    g_nSortId = sortId;
    return 1;
}

int CShuJuKu::Register(const QString& account, const QString& password, const QString& name, const QString& phone,
                       const QString& securityCode, const QString& question, const QString& answer)
{
    const std::optional<QString> passwordHash = hashSecret(password);
    const std::optional<QString> securityCodeHash = hashSecret(securityCode);
    const std::optional<QString> answerHash = hashSecret(answer);
    if (!passwordHash || !securityCodeHash || !answerHash) {
        prompt(kHashFailure);
        return kQueryFailed;
    }
    // Account names are unique: the unique index decides, also between two clients
    // registering the same name at the same moment.
    Statement insertion(
        m_connection,
        QStringLiteral("INSERT INTO YongHu (ZhangHao, MiMa, XingMing, ShouJi, AnQuanMa, MiBaoWen, MiBaoDa) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {sqlText(account), sqlText(*passwordHash), sqlText(name), sqlText(phone), sqlText(*securityCodeHash),
         sqlText(question), sqlText(*answerHash)});
    if (insertion.exec())
        return 0;
    if (isUniqueViolation(insertion.query().lastError(), m_connection.backend()))
        return -1;
    insertion.reportFailure();
    return kQueryFailed;
}

int CShuJuKu::QueryVersion()
{
    Statement query(m_connection, QStringLiteral("SELECT BanBen, DiZhi FROM GengXin"), {});
    if (const std::optional<int> answer = answerUnlessFirstRow(query, -1, QStringLiteral("版本获取失败")))
        return *answer;
    szLatestVersion = query.query().value(0).toString();
    szDownloadUrl = query.query().value(1).toString();
    return 0;
}

int CShuJuKu::QueryAccountInfo()
{
    Statement query(m_connection, QStringLiteral("SELECT ZhangHao FROM YongHu WHERE SortId = ?"), {g_nSortId});
    if (const std::optional<int> answer = answerUnlessFirstRow(query, -1))
        return *answer;
    szAccountName = query.query().value(0).toString();
    return 0;
}

int CShuJuKu::QueryNotices()
{
    Statement query(m_connection, QStringLiteral("SELECT GongGao FROM GongGao"), {});
    if (const std::optional<int> answer = answerUnlessFirstRow(query, 0))
        return *answer;
    szNotice = query.query().value(0).toString();
    return 1;
}
