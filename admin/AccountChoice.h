#pragma once

#include <QString>
#include <optional>

class DatabaseConnection;

// The account a command names by its name, or by its id when no account has that name;
// sets g_nSortId, as a login does. Nothing when there is one; otherwise the exit code, with
// the reason printed.
std::optional<int> chooseAccount(DatabaseConnection& connection, const QString& account);
