#pragma once

#include "store/ConnectionSettings.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <optional>

class QCommandLineParser;
class QTextStream;

// The command-line options that name a database connection, the same in every program
// that takes one: the driver, the server address, the catalog, the login, the CA that
// vouches for the server and, when asked for, the login's password on the first line of
// standard input or of a file only its owner reads (never as an argument, where other
// users of the machine could read it).
class ConnectionOptions {
public:
    ConnectionOptions();

    QList<QCommandLineOption> all() const;
    // Whether the command line asks for the password on standard input.
    bool readsPassword(const QCommandLineParser& parser) const;
    // What is wrong with the connection the parsed command line names, if anything: a
    // server address given must be one the connection can use, a CA file one that can be
    // read, a password file one that only its owner can read.
    std::optional<QString> mistakeIn(const QCommandLineParser& parser) const;
    // The settings the parsed command line names, the password read from in or from the
    // password file when asked for, the CA file as an absolute path.
    ConnectionSettings settings(const QCommandLineParser& parser, QTextStream& in) const;

private:
    QCommandLineOption m_driver;
    QCommandLineOption m_server;
    QCommandLineOption m_catalog;
    QCommandLineOption m_login;
    QCommandLineOption m_caFile;
    QCommandLineOption m_passwordStdin;
    QCommandLineOption m_passwordFile;
};

// The Debian package that brings SQLite's or PostgreSQL's driver, for the message that it is missing.
QString driverPackage(const QString& driver);

// Nothing when the store can work with the driver of the settings; otherwise the text to
// show: any driver but SQLite's and PostgreSQL's is refused, a missing one is named with
// the package that brings it.
std::optional<QString> unusableDriverText(const ConnectionSettings& settings);
