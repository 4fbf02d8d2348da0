#pragma once

class DatabaseConnection;
class QTextStream;

// Prints every account, one line each in id order: its id, its name and how many rows it
// owns in each data table, tab-separated under a header line naming the tables. Nothing
// secret is read: no password, security code or recovery answer. Answers an ExitCode.
int listAccounts(DatabaseConnection& connection, QTextStream& out);
