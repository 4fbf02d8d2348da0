#pragma once

#include "store/AccountSnapshot.h"
#include "store/ChangeMessages.h"
#include "store/DatabaseConnection.h"
#include "store/LoadProgress.h"
#include "store/Records.h"
#include "store/ServerChange.h"
#include "store/TextArena.h"

#include <QByteArray>
#include <QVariantList>
#include <optional>
#include <vector>

// The logged-in account's id: the owner value SortId of every row this client reads or
// writes. Written once by the login before any background thread starts.
inline qint32 g_nSortId = 0;

// The program's only road to the database. One object is one connection, opened when it
// is made and closed when it goes, used on the thread that made it; every SQL operation
// of the program is a member of it. Every statement binds its values and is confined to
// the rows of the logged-in account. Every change that succeeds is announced to the main
// window with exactly one change message, and on PostgreSQL published to the account's
// other clients in the same transaction; a change that fails announces nothing.
class MomentCopies;

class CShuJuKu {
public:
    CShuJuKu();
    explicit CShuJuKu(const ConnectionSettings& settings);
    CShuJuKu(const CShuJuKu&) = delete;
    CShuJuKu& operator=(const CShuJuKu&) = delete;

    bool IsOpen() const { return m_connection.isOpen(); }
    DatabaseConnection& connection() { return m_connection; }

    // Loaders: each replaces its collection with the account's rows in id order. A query
    // that fails, when it is run or while its rows are read, is reported, leaves its
    // collection empty and names its table in failedTable(). LoadAll runs all eight, shops
    // first, up to the first that fails, and always returns 0; on PostgreSQL it reads them
    // all as of one moment, which it keeps in account.asOf. Given a report, it first counts
    // the account's rows and then tells how far it has read.
    int LoadAll(const LoadProgressReport& report = {});
    // The table whose rows could not all be read since LoadAll began; none when all were.
    const std::optional<QString>& failedTable() const { return m_failedTable; }
    void LoadDianPu();
    void LoadYuTang();
    void LoadHuoHao();
    void LoadGuanJianZi();
    void LoadRenWu(); // the tasks of the first ten loaded shops, one collection each
    void LoadWeiXin();
    void LoadDuanYu();
    void LoadFenZu();

    // What a change answers. kDone and kNotReadBack mean stored; every other answer means
    // that nothing was written.
    static constexpr int kDone = 1;         // stored and announced
    static constexpr int kFailed = 0;       // nothing stored; the reason has been shown
    static constexpr int kNotReadBack = -1; // an insert stored, but not read back or announced
    // The row no longer holds what this client's copy holds: another client changed or
    // deleted it. Nothing was written or published; the operator has been told, and this
    // client's windows have been handed the row as it is now (or its deletion).
    static constexpr int kChangedElsewhere = -3;
    // Refused by a rule of the account that the database holds to, whatever the copies
    // say; nothing was written or shown, the caller tells the operator which rule.
    static constexpr int kRefusedTenShops = -4; // the account has its ten shops
    static constexpr int kRefusedTaken = -5;    // a row of that name, or of those values, exists
    // Rows still name the record: tasks a buyer or keyword, items a shop, keywords an item,
    // buyers a WeChat account, phrases a group.
    static constexpr int kRefusedInUse = -6;
    static constexpr int kRefusedNoBuyer = -7;   // the task's buyer is gone
    static constexpr int kRefusedNoKeyword = -8; // the task's keyword is gone
    static constexpr int kRefusedGone = -9;      // the shop, item, group or WeChat account it is to belong to is gone

    // Inserts: kDone, kFailed, kNotReadBack or a refusal. A row whose shop, item, group or
    // WeChat account is gone is refused (kRefusedGone); a shop beyond ten;
    // a shop, WeChat account or group under a name the account has, an item under a number
    // its shop has, a keyword its item has, a phrase its group has; a buyer whose WangWang
    // or WeChat number is some buyer's WangWang; a task whose buyer or keyword is gone, or
    // that its buyer already did with that keyword on that day.
    int AddDianPu(const QString& name);
    int AddFenZu(const QString& name);
    int AddWeiXin(const QString& name);
    int AddGuanJianZi(const CGuanJianZi& keyword);
    int AddDuanYu(const CDuanYu& phrase);
    int AddHuoHao(const CHuoHao& item);
    int AddRenWu(const CRenWu& task);
    int AddYuTang(const CYuTang& buyer);

    // Updates and deletes: kDone, kFailed, kChangedElsewhere or a refusal. Each touches at
    // most the one row of the account that has the old record's id and still holds every
    // value of the old record. A shop or WeChat account is refused a name another has, an
    // item a number another item of its shop has; a task a keyword that is gone or a day its
    // buyer did the keyword already; a record that other rows name (kRefusedInUse) is not
    // deleted.
    int UpdateDianPu(const CDianPu& old, const QString& newName);
    int UpdateWeiXin(const CGuiShuWeiXin& old, const CGuiShuWeiXin& now);
    int UpdateHuoHao(const CHuoHao& old, const CHuoHao& now);
    int UpdateGuanJianZi(const CGuanJianZi& old, const QString& newKeyword);
    int UpdateRenWu(const CRenWu& old, const CRenWu& now);
    int UpdateYuTang(const CYuTang& old, const CYuTang& now);
    int DeleteDianPu(const CDianPu& shop);
    int DeleteWeiXin(const CGuiShuWeiXin& weixin);
    int DeleteHuoHao(const CHuoHao& item);
    int DeleteGuanJianZi(const CGuanJianZi& keyword);
    int DeleteRenWu(const CRenWu& task);
    int DeleteYuTang(const CYuTang& buyer);
    int DeleteFenZu(const CFenZu& group);
    int DeleteDuanYu(const CDuanYu& phrase);

    // What an account, version or announcement query answers when its statement failed;
    // the database's description has been shown.
    static constexpr int kQueryFailed = -2;

    // What a login answers.
    static constexpr int kLoggedIn = 1;
    static constexpr int kWrongPassword = 0;
    static constexpr int kNoSuchAccount = -1;
    // kLoggedIn when the account exists and both its stored name and password equal the
    // typed ones exactly (g_nSortId is then set), kWrongPassword when the account row exists
    // but they differ, kNoSuchAccount when no row has that name. Passwords are kept as salted hashes; a row that an
    // older client stored in clear text is rewritten with hashes on its first good login.
    // On a shared server the password is the account's login role's: the login connects as
    // the role, and from then on every connection of the process does (ConnectionSettings).
    int Login(const QString& account, const QString& password);
    // The same login, on a shared server first straight as the account's own role, found
    // from the account's name: a login that opens no lobby connection costs half the round
    // trips, and works whatever was done to the lobby login. The lobby decides only what
    // the role cannot prove (a wrong password, no such account, an account from before the
    // roles). On the embedded database it is Login.
    static int LoginAsOwnRole(const QString& account, const QString& password);
    // What a registration answers.
    static constexpr int kRegistered = 0;
    static constexpr int kAccountTaken = -1;
    static constexpr int kRegistrationClosed = -3;
    static constexpr int kRegistrationsTooMany = -4;
    // kRegistered when the new account is stored, kAccountTaken when an account with that
    // name exists (also when another client stores it at the same moment), kRegistrationClosed
    // when the administrator of a shared server makes the accounts, kRegistrationsTooMany
    // when a shared server has taken as many registrations as it takes for now. The password, the security code
    // and the answer are stored as salted hashes; on a shared server the password becomes
    // the new account's login role's, sent as its SCRAM verifier only.
    int Register(const QString& account, const QString& password, const QString& name, const QString& phone,
                 const QString& securityCode, const QString& question, const QString& answer);
    // Fills szLatestVersion and szDownloadUrl from the first version row; -1 when there is none.
    int QueryVersion();
    // Fills szAccountName with the logged-in account's name; -1 when no row has its id, else 0.
    int QueryAccountInfo();
    // Fills szNotice with the first announcement and returns 1; with no announcement
    // szNotice keeps its text and the answer is 0.
    int QueryNotices();

    // What the loaders fill.
    AccountSnapshot account;

    // What the account, version and announcement queries fill.
    FixedText<50> szAccountName;
    FixedText<50> szLatestVersion;
    FixedText<300> szDownloadUrl;
    FixedText<500> szNotice;

private:
    // refused: the role the caller already found the password does not open, which is not
    // tried again.
    int loginAsRole(const QString& account, const QString& password, const QString& refused = {});
    int claimRole(const QString& account, const QString& parametersAndSalt, const QString& password);
    struct InsertReports;
    using WriteRule = ServerChange::Rule;
    using WriteRules = std::vector<WriteRule>;
    // One condition on a row and the values it binds.
    using Condition = std::pair<QString, QVariantList>;

    // A rule broken when the account has a row in the table that meets every condition.
    static WriteRule rowExists(const QString& table, const std::vector<Condition>& conditions, int answer);
    // The answer unless the account has the row of the table with the id.
    static WriteRule gone(const QString& table, const QString& idColumn, qint32 id, int answer);
    // A buyer's WeChat account, when it has one, must be there.
    static WriteRules ownerThere(const CYuTang& buyer);
    // kRefusedInUse while a row of the table names the id in the column.
    static WriteRule usedBy(const QString& table, const QString& column, qint32 id);
    // kRefusedTaken when a task, other than the one being changed, has the task's buyer,
    // shop, keyword and day: a buyer does a keyword at most once a day.
    static WriteRule doneThatDay(const CRenWu& task, std::optional<qint32> changing);

    // The whole account from a shared server as of one moment, in a trip or two whatever
    // the number of tables.
    void loadAtOnce(PGconn* server);
    // Reads the COPY stream the moment's next statement begins, handing each row to place.
    template <typename Record, typename Place>
    bool readCopy(MomentCopies& moment, PGconn* server, Place place);
    // The account table by table: on the embedded database, where a table costs no trip.
    void loadTableByTable();
    // Says which shops past the tenth, which no window holds tasks for, were loaded without.
    void tellOfShopsWithoutPosition();
    template <typename List>
    void load(List& into, const QString& condition = {}, const QVariantList& values = {});
    // The same, straight through SQLite's or libpq's own interface; false when the
    // connection has no such handle.
    template <typename List>
    bool loadStraight(List& into, const QString& condition, const QVariantList& values);
    // False when the table could not be read whole (the copy is then empty).
    template <typename Rows, typename Handle, typename List>
    bool readStraight(Handle handle, List& into, const QString& condition, const QList<qint32>& bound);
    template <typename List>
    void loadFailed(List& into);
    void tableStarted(const QString& table);
    qint64 countAccountRows();
    void rowRead();
    template <typename Record>
    int insert(const Record& record, const InsertReports& reports, const WriteRules& rules = {});
    // Writes now's fields that an update writes (Update::Writes) into the account's row with
    // old's id, if it still holds old's values.
    template <typename Record>
    int update(const Record& old, const Record& now, const QString& what, const WriteRules& rules = {});
    template <typename Record>
    int remove(const Record& record, const QString& what, const WriteRules& rules = {});
    // The answer of the first rule that the account's rows break, or kDone; kFailed, with the
    // database's description in failure, when a rule could not be looked at.
    int brokenRule(const WriteRules& rules, QString* failure);

    // Runs a statement that changes the one row of old, after the rules, and publishes the
    // change to the account's other clients in the same transaction; on success announces
    // it to this client's windows. kChangedElsewhere when the statement matched no row.
    // On a shared server the statement runs in its server form when one is given (which
    // heeds the verdict itself), else with the verdict added to its condition.
    struct ServerForm {
        QString sql;
        QVariantList values;
    };
    int change(const QString& sql, const QVariantList& values, const QString& idColumn, const WriteRules& rules,
               const ChangeMessage& change, const QString& what, const std::optional<ServerForm>& serverForm = {});
    // A shared server's operators have no right to delete: its function deletes the
    // account's row with the record's id while it holds every value of the record, as the
    // statement does elsewhere.
    template <typename Record>
    static ServerForm deletionOnServer(const Record& record);
    // The connection's libpq handle when the change can be made in one trip to a shared
    // server; else nothing, and the change takes the statement-by-statement road.
    PGconn* serverHandle();
    // Tells the operator why a change on a shared server failed.
    void reportServerFailure(const ServerChange::Outcome& outcome, bool showsDescription);
    // After a change whose answer a lost connection took, on a connection opened anew:
    // whether its log entry is there, with the id of the row it names; nothing, the
    // operator told, when that cannot be found out, or when it was not stored. A change
    // is never sent again unseen.
    std::optional<qint32> storedDespiteTheLink(const ServerChange::Outcome& outcome);
    // After a change that matched no row: hands this client's windows the row as it is now,
    // or its deletion, and tells the operator.
    template <typename Record>
    int followElsewhere(const Record& old, const QString& what);
    // Hands a change to the installed change sink, or says that there is no main window.
    static void announce(const ChangeMessage& change, const QString& what);

    DatabaseConnection m_connection;
    LoadProgressReport m_report; // set while LoadAll runs with a report
    LoadProgress m_progress;
    std::optional<QString> m_failedTable;
    TextArena m_texts; // what the SQLite loaders read texts into
};
