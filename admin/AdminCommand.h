#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// Where the admin program reads and writes: standard input (for the password), the report
// of what an action did, and the messages of refusals and failures.
struct AdminTerminal {
    QTextStream& in;
    QTextStream& out;
    QTextStream& err;
    // Whether standard input is a terminal: the password is then asked for without echo.
    bool interactive = false;
};

// "quorvane-admin COMMAND [ARGUMENTS] [OPTIONS]": runs one administrator's action on the
// database the connection options name and answers the process exit code (ExitCode).
// No password or hash is ever printed.
int runAdminCommand(const QStringList& arguments, const QString& programVersion, AdminTerminal& terminal);
