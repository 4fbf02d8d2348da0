/*
 * Finds the account an administrator names, by account name or by number, and leaves its id in
 * g_nSortId. It answers nothing on success and an exit code otherwise.
 */
#include "admin/AccountChoice.h"

#include "admin/ExitCode.h"
#include "admin/TerminalText.h"
#include "platform/Prompter.h"
#include "store/CShuJuKu.h"
#include "store/Statement.h"

std::optional<int> chooseAccount(DatabaseConnection& connection, const QString& account)
{
    Statement byName(connection, QStringLiteral("SELECT SortId FROM YongHu WHERE ZhangHao = ?"), {account});
    if (!byName.exec()) {
        prompt(byName.description());
        return kFailed;
    }
    // The name wins over the number: "12" selects an account called 12 before the one whose SortId
    // is 12.
    if (byName.query().next()) {
        g_nSortId = byName.query().value(0).toInt();
        return std::nullopt;
    }
    bool number = false;
    const int id = account.toInt(&number);
    // Text that is no number, or too large for an int, goes straight to the refusal.
    if (number) {
        Statement byId(connection, QStringLiteral("SELECT SortId FROM YongHu WHERE SortId = ?"), {id});
        if (!byId.exec()) {
            prompt(byId.description());
            return kFailed;
        }
        if (byId.query().next()) {
            g_nSortId = id;
            return std::nullopt;
        }
    }
    prompt(QStringLiteral("No account \"%1\" (see list-accounts).").arg(printable(account)));
    return kRefused;
}
