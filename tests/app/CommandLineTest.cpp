/*
 * Checks what the command line answers before the program itself starts: the texts printed, the
 * exit codes, and what configuring the database leaves in the settings. The in-process cases call
 * mistakeIn directly or go through answer(), which gives CommandLine::answer text streams and a
 * settings path of its own and gathers the outcome in an Answered. The last test runs the built
 * program instead, to see that it answers with no display set.
 */
#include "app/CommandLine.h"

#include "version/ProgramVersion.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// What one command line led to. An empty exitCode means that nothing was answered and the program
// is to start; 0 means answered, 2 a mistake.
struct Answered {
    std::optional<int> exitCode;
    QString output;
    std::optional<QString> storedServer; // nothing when no settings were stored
};

// Runs the options with empty input and a new temporary directory for the settings, so no call
// sees what an earlier one stored. The directory goes when this returns, so the stored server has
// to be read here.
Answered answer(const QStringList& options)
{
    QTemporaryDir dir;
    const QString settingsFile = dir.filePath(QStringLiteral("Quorvane.ini"));
    QString input;
    QTextStream in(&input);
    Answered a;
    QTextStream out(&a.output);
    a.exitCode = CommandLine::answer(QStringList{QStringLiteral("quorvane")} + options, in, out, settingsFile);
    out.flush();
    // A file without the key gives an empty string, not nothing, so a test can tell that settings
    // were written without a server.
    if (QFile::exists(settingsFile))
        a.storedServer =
            QSettings(settingsFile, QSettings::IniFormat).value(QStringLiteral("Database/Server")).toString();
    return a;
}

TEST(CommandLineTest, HelpListsEveryOptionAndTheVersionIsTheOneComparedAtStartUp)
{
    for (const QString& help : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const Answered a = answer({help});
        EXPECT_EQ(a.exitCode, 0);
        for (const char* option : {"--help", "--version", "--configure-database", "--driver <driver>",
                                   "--server <address>", "--catalog <name>", "--login <name>", "--ca-file <file>", "--password-stdin",
                                   "--password-file <file>"})
            EXPECT_TRUE(a.output.contains(QLatin1String(option))) << option << '\n' << a.output.toStdString();
    }
    for (const QString& version : {QStringLiteral("--version"), QStringLiteral("-v")}) {
        const Answered a = answer({version});
        EXPECT_EQ(a.exitCode, 0);
        EXPECT_EQ(a.output, QStringLiteral("%1 2018.11.09.03\n").arg(QCoreApplication::applicationName()));
    }
    EXPECT_EQ(programVersion(), QStringLiteral("2018.11.09.03"));
}

TEST(CommandLineTest, WhatStartsTheProgramAndWhatIsAMistake)
{
    EXPECT_EQ(answer({}).exitCode, std::nullopt);
    // -platform is one of Qt's own options, so it must pass through unanswered and let the start
    // go on.
    EXPECT_EQ(answer({QStringLiteral("-platform"), QStringLiteral("xcb")}).exitCode, std::nullopt);
    const Answered wrong = answer({QStringLiteral("--configure-database"), QStringLiteral("--drivr"), "QPSQL"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.output.contains(QStringLiteral("drivr"))) << wrong.output.toStdString();

    const struct {
        QStringList arguments;
        QString mistake; // empty: none
    } cases[] = {
        {{}, {}},
        {{QStringLiteral("--driver"), QStringLiteral("QPSQL")},
         QStringLiteral("--driver goes with --configure-database.")},
        {{QStringLiteral("--password-stdin")}, QStringLiteral("--password-stdin goes with --configure-database.")},
        {{QStringLiteral("--verison")}, QStringLiteral("Unknown option 'verison'.")},
        {{QStringLiteral("file.db")}, QStringLiteral("Unexpected argument 'file.db'.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const std::optional<QString> mistake =
            CommandLine::mistakeIn(QStringList{QStringLiteral("quorvane")} + c.arguments);
        // No mistake becomes an empty string here, so it matches the empty text in the table.
        EXPECT_EQ(mistake.value_or(QString()), c.mistake);
    }
}

TEST(CommandLineTest, OnlyAServerAddressTheConnectionCanUseIsStored)
{
    // 65535 is the highest port accepted and 99999 is past it. The colons in a bare ::1 belong to
    // the address and must not be taken for a port.
    const struct {
        QString server;
        QString mistake; // empty: stored
    } cases[] = {
        {QStringLiteral("db.example.lan"), {}},
        {QStringLiteral("db.example.lan:5432"), {}},
        {QStringLiteral("10.0.0.5:65535"), {}},
        {QStringLiteral("[::1]:5432"), {}},
        {QStringLiteral("[::1]"), {}},
        {QStringLiteral("::1"), {}},
        {QStringLiteral("127.0.0.1:abc"), QStringLiteral("服务器地址“127.0.0.1:abc”无效:端口须为1到65535之间的整数")},
        {QStringLiteral("127.0.0.1:99999"),
         QStringLiteral("服务器地址“127.0.0.1:99999”无效:端口须为1到65535之间的整数")},
        {QStringLiteral("db host:5432"), QStringLiteral("服务器地址“db host:5432”无效:主机名不能含空白字符")},
        {QString(), QStringLiteral("服务器地址为空")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server.toStdString());
        const Answered a =
            answer({QStringLiteral("--configure-database"), QStringLiteral("--driver"), QStringLiteral("QPSQL"),
                    QStringLiteral("--server"), c.server, QStringLiteral("--catalog"), QStringLiteral("quorvane")});
        if (c.mistake.isEmpty()) {
            EXPECT_EQ(a.exitCode, 0) << a.output.toStdString();
            EXPECT_EQ(a.storedServer, c.server);
        } else {
            EXPECT_EQ(a.exitCode, 2);
            // The message and its line end are the whole output, and no settings file may be left
            // behind.
            EXPECT_EQ(a.output, c.mistake + u'\n');
            EXPECT_EQ(a.storedServer, std::nullopt);
        }
    }
}

TEST(CommandLineTest, TheProgramAnswersWithoutADesktop)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these variables a Qt program on X11 or Wayland finds no display, and a platform
    // chosen for the tests, such as offscreen, can't stand in for one.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QUORVANE_PROGRAM), {QStringLiteral("--version")});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.readAllStandardOutput(), QByteArray("Quorvane 2018.11.09.03\n"));

    program.start(QStringLiteral(QUORVANE_PROGRAM), {QStringLiteral("--help")});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardOutput().contains("--configure-database"));
}

} // namespace
