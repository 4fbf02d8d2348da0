#include "admin/AdminCommand.h"
#include "version/ProgramVersion.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication core(argc, argv);
    // The same name as the program's, so that the embedded database is found where it keeps it.
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    AdminTerminal terminal{in, out, err, isatty(STDIN_FILENO) == 1};
    return runAdminCommand(QCoreApplication::arguments(), programVersion(), terminal);
}
