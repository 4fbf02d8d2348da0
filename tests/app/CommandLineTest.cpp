#include "app/CommandLine.h"

#include "version/ProgramVersion.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

struct Answered {
    std::optional<int> exitCode;
    QString output;
};

Answered answer(const QStringList& options)
{
    QTemporaryDir dir;
    QString input;
    QTextStream in(&input);
    Answered a;
    QTextStream out(&a.output);
    a.exitCode = CommandLine::answer(QStringList{QStringLiteral("quorvane")} + options, in, out,
                                     dir.filePath(QStringLiteral("Quorvane.ini")));
    out.flush();
    return a;
}

TEST(CommandLineTest, HelpListsEveryOptionAndTheVersionIsTheOneComparedAtStartUp)
{
    for (const QString& help : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const Answered a = answer({help});
        EXPECT_EQ(a.exitCode, 0);
        for (const char* option : {"--help", "--version", "--configure-database", "--driver <driver>",
                                   "--server <address>", "--catalog <name>", "--login <name>", "--password-stdin"})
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
        EXPECT_EQ(mistake.value_or(QString()), c.mistake);
    }
}

TEST(CommandLineTest, TheProgramAnswersWithoutADesktop)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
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
