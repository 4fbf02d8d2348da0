#include "platform/HeldBackTexts.h"
#include "platform/Prompter.h"
#include "store/AccessControl.h"
#include "store/CShuJuKu.h"
#include "store/PasswordHashes.h"
#include "store/ScramVerifier.h"
#include "store/SqlText.h"
#include "store/Statement.h"
#include "store/StoredText.h"

#include <QSqlError>
#include <optional>

namespace {

const QString kHashFailure = QStringLiteral("密码加密失败");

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

// Texts are selected as their bytes, so that a name beginning with U+FEFF or U+FFFE reads
// back as it was typed (see StoredText) and still logs in.
QString texts(Backend backend, std::initializer_list<const char*> columns)
{
    QStringList list;
    for (const char* column : columns)
        list << StoredText::asBytes(backend, QString::fromLatin1(column));
    return list.join(QStringLiteral(", "));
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
    const auto hashed = [](const QString& value) {
        return PasswordHashes::isHash(value) ? std::optional(value) : PasswordHashes::hash(value);
    };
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

// On a shared server the account's password is its login role's: the role's connection is
// the proof, and every later connection of this process logs in as the role.
namespace {

// Whether a connection was refused for its password alone: the server says no more.
bool passwordRefused(const QString& refusal)
{
    return refusal.contains(QLatin1String("password authentication failed")) || refusal.contains(QLatin1String("28P01"));
}

} // namespace

int CShuJuKu::LoginAsOwnRole(const QString& account, const QString& password)
{
    const ConnectionSettings lobby = ConnectionSettings::current();
    if (lobby.backend() != Backend::Postgres)
        return CShuJuKu().Login(account, password);
    ConnectionSettings asRole = lobby;
    asRole.loginName = AccessControl::roleNameOf(lobby.catalog, account);
    asRole.password = password;
    QString refused;
    {
        HeldBackTexts quiet;
        DatabaseConnection own(asRole);
        if (own.isOpen()) {
            Statement whose(own, QStringLiteral("SELECT quorvane_account()"), {});
            if (whose.exec() && whose.query().next() && !whose.query().isNull(0)) {
                g_nSortId = whose.query().value(0).toInt();
                ConnectionSettings::setCurrent(asRole);
                return kLoggedIn;
            }
        } else {
            refused = own.openError();
        }
    }
    if (!refused.isEmpty() && !passwordRefused(refused)) {
        prompt(DatabaseConnection::failureText(refused));
        return kQueryFailed;
    }
    return CShuJuKu().loginAsRole(account, password, asRole.loginName);
}

int CShuJuKu::loginAsRole(const QString& account, const QString& password, const QString& refused)
{
    Statement lookUp(m_connection,
                     QStringLiteral("SELECT SortId, %1, RoleName, Legacy FROM quorvane_login_role(?)")
                         .arg(texts(Backend::Postgres, {"ZhangHao"})),
                     {sqlText(account)});
    if (const std::optional<int> answer = answerUnlessFirstRow(lookUp, -1))
        return *answer;
    const QSqlQuery& row = lookUp.query();
    const qint32 sortId = row.value(0).toInt();
    const QString storedAccount = StoredText::read(row.value(1));
    const QString role = row.value(2).toString();
    const QString legacy = row.value(3).toString();
    lookUp.query().finish();
    if (storedAccount != account || role.isEmpty())
        return 0;
    if (!legacy.isEmpty()) {
        if (const int claimed = claimRole(account, legacy, password); claimed != 1)
            return claimed;
    } else if (role == refused) {
        return kWrongPassword;
    }

    ConnectionSettings asRole = m_connection.settings();
    asRole.loginName = role;
    asRole.password = password;
    QString failed;
    {
        HeldBackTexts quiet;
        DatabaseConnection proof(asRole);
        if (proof.isOpen()) {
            g_nSortId = sortId;
            ConnectionSettings::setCurrent(asRole);
            return kLoggedIn;
        }
        failed = proof.openError();
    }
    // The server says no more than that the password did not fit; anything else is a
    // failure to connect.
    if (passwordRefused(failed))
        return kWrongPassword;
    prompt(DatabaseConnection::failureText(failed));
    return kQueryFailed;
}

// The first login of an account made before the roles: the password is proven by the hash
// it gives with the stored salt, and becomes the role's. 1 when proven, 0 when not.
int CShuJuKu::claimRole(const QString& account, const QString& parametersAndSalt,
                                       const QString& password)
{
    const std::optional<QString> attempt = PasswordHashes::withSaltOf(parametersAndSalt, password);
    if (!attempt)
        return 0;
    const std::optional<QString> verifier = scramVerifier(m_connection, password);
    if (!verifier) {
        m_connection.reportFailure(kHashFailure);
        return kQueryFailed;
    }
    Statement claim(m_connection, QStringLiteral("SELECT quorvane_claim(?, ?, ?)"),
                    {sqlText(account), *attempt, *verifier});
    if (const std::optional<int> answer = answerUnlessFirstRow(claim, 0))
        return *answer;
    return claim.query().value(0).toBool() ? 1 : 0;
}

int CShuJuKu::Login(const QString& account, const QString& password)
{
    if (m_connection.backend() == Backend::Postgres)
        return loginAsRole(account, password);
    Statement query(m_connection,
                    QStringLiteral("SELECT SortId, %1 FROM YongHu WHERE ZhangHao = ?")
                        .arg(texts(m_connection.backend(), {"ZhangHao", "MiMa", "AnQuanMa", "MiBaoDa"})),
                    {sqlText(account)});
    if (const std::optional<int> answer = answerUnlessFirstRow(query, -1))
        return *answer;
    const QSqlQuery& row = query.query();
    const qint32 sortId = row.value(0).toInt();
    const QString storedAccount = StoredText::read(row.value(1));
    const Secrets stored{StoredText::read(row.value(2)), StoredText::read(row.value(3)),
                         StoredText::read(row.value(4))};
    query.query().finish();

    // The database may find the row for a name that differs in trailing spaces; only the
    // exact name logs in.
    if (storedAccount != account || !PasswordHashes::matches(stored.password, password))
        return 0;
    if (!PasswordHashes::isHash(stored.password))
        rewriteWithHashes(m_connection, sortId, stored);
    g_nSortId = sortId;
    return 1;
}

int CShuJuKu::Register(const QString& account, const QString& password, const QString& name, const QString& phone,
                       const QString& securityCode, const QString& question, const QString& answer)
{
    const bool shared = m_connection.backend() == Backend::Postgres;
    // On a shared server the password goes to the new account's role, as its verifier.
    const std::optional<QString> passwordHash =
        shared ? scramVerifier(m_connection, password) : PasswordHashes::hash(password);
    const std::optional<QString> securityCodeHash = PasswordHashes::hash(securityCode);
    const std::optional<QString> answerHash = PasswordHashes::hash(answer);
    if (!passwordHash || !securityCodeHash || !answerHash) {
        // A verifier needs an open connection: one that did not open has said why.
        m_connection.reportFailure(kHashFailure);
        return kQueryFailed;
    }
    if (shared) {
        Statement registration(m_connection, QStringLiteral("SELECT quorvane_register(?, ?, ?, ?, ?, ?, ?)"),
                               {sqlText(account), sqlText(name), sqlText(phone), *securityCodeHash,
                                sqlText(question), *answerHash, *passwordHash});
        if (const std::optional<int> answer = answerUnlessFirstRow(registration, kQueryFailed))
            return *answer;
        return registration.query().value(0).toInt();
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
    // On a shared server the lobby login, which reads no table, asks a function.
    const Backend backend = m_connection.backend();
    Statement query(m_connection,
                    QStringLiteral("SELECT %1 FROM %2")
                        .arg(texts(backend, {"BanBen", "DiZhi"}), backend == Backend::Postgres
                                                                      ? QStringLiteral("quorvane_version()")
                                                                      : QStringLiteral("GengXin")),
                    {});
    if (const std::optional<int> answer = answerUnlessFirstRow(query, -1, QStringLiteral("版本获取失败")))
        return *answer;
    szLatestVersion = StoredText::read(query.query().value(0));
    szDownloadUrl = StoredText::read(query.query().value(1));
    return 0;
}

int CShuJuKu::QueryAccountInfo()
{
    Statement query(
        m_connection,
        QStringLiteral("SELECT %1 FROM YongHu WHERE SortId = ?").arg(texts(m_connection.backend(), {"ZhangHao"})),
        {g_nSortId});
    if (const std::optional<int> answer = answerUnlessFirstRow(query, -1))
        return *answer;
    szAccountName = StoredText::read(query.query().value(0));
    return 0;
}

int CShuJuKu::QueryNotices()
{
    const Backend backend = m_connection.backend();
    Statement query(m_connection,
                    QStringLiteral("SELECT %1 FROM %2")
                        .arg(texts(backend, {"GongGao"}), backend == Backend::Postgres
                                                              ? QStringLiteral("quorvane_notice()")
                                                              : QStringLiteral("GongGao")),
                    {});
    if (const std::optional<int> answer = answerUnlessFirstRow(query, 0))
        return *answer;
    szNotice = StoredText::read(query.query().value(0));
    return 1;
}
