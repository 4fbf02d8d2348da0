#include "app/CTarnwickApp.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <atspi/atspi.h>
#include <gtest/gtest.h>

namespace {

// What another program's windows show, read as a screen reader reads them: through the
// desktop's accessibility bus, by the program's process id.
class ScreenReader {
public:
    ScreenReader() { m_ready = atspi_init() >= 0; }
    ~ScreenReader() { atspi_exit(); }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    bool ready() const { return m_ready; }

    // The names of the buttons of the program with the process id, and whether it shows a
    // text; nothing when the program is not on the bus.
    struct Shown {
        QStringList buttons;
        QStringList texts;
    };
    std::optional<Shown> of(qint64 pid) const
    {
        AtspiAccessible* desktop = atspi_get_desktop(0);
        std::optional<Shown> shown;
        const gint apps = atspi_accessible_get_child_count(desktop, nullptr);
        for (gint i = 0; i < apps && !shown; ++i) {
            AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
            if (app && atspi_accessible_get_process_id(app, nullptr) == guint(pid)) {
                shown.emplace();
                collect(app, *shown, 0);
            }
            if (app)
                g_object_unref(app);
        }
        g_object_unref(desktop);
        return shown;
    }

private:
    static QString nameOf(AtspiAccessible* node)
    {
        gchar* name = atspi_accessible_get_name(node, nullptr);
        const QString text = QString::fromUtf8(name ? name : "");
        g_free(name);
        return text;
    }

    static void collect(AtspiAccessible* node, Shown& shown, int depth)
    {
        // Qt's boxes are a few levels deep; the bound keeps a broken tree from looping.
        if (depth > 12)
            return;
        const AtspiRole role = atspi_accessible_get_role(node, nullptr);
        if (role == ATSPI_ROLE_PUSH_BUTTON)
            shown.buttons << nameOf(node);
        else if (role == ATSPI_ROLE_LABEL || role == ATSPI_ROLE_STATIC)
            shown.texts << nameOf(node);
        const gint children = atspi_accessible_get_child_count(node, nullptr);
        for (gint i = 0; i < children; ++i) {
            if (AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr)) {
                collect(child, shown, depth + 1);
                g_object_unref(child);
            }
        }
    }

    bool m_ready = false;
};

// The installed program, as an operator starts it: Qt's own texts come from Qt's
// translations, which only the program's start loads.
TEST(ProgramTextsTest, TheFirstBoxOfTheProgramHasQtsButtonsInChinese)
{
    ScreenReader reader;
    ASSERT_TRUE(reader.ready()) << "no accessibility bus: run under dbus-run-session";
    // Holding the guard makes the program's first box the one a second start shows.
    QTemporaryDir dir;
    SingleInstance running(CTarnwickApp::guardName(), dir.path());
    ASSERT_TRUE(running.acquired());

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path()); // where the guard lives
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(QLatin1String(name)); // no locale: the program still speaks Chinese
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir.path());
    program.start(QStringLiteral(QUORVANE_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted());

    const QString runningText = QStringLiteral("软件运行中,请不要打开多个");
    ScreenReader::Shown shown;
    // The deadline only keeps a broken program from hanging the test.
    for (QDeadlineTimer deadline(30000); !deadline.hasExpired(); QThread::msleep(200)) {
        if (const std::optional<ScreenReader::Shown> now = reader.of(program.processId())) {
            shown = *now;
            if (shown.texts.contains(runningText) && !shown.buttons.isEmpty())
                break;
        }
    }
    program.kill();
    program.waitForFinished();
    EXPECT_TRUE(shown.texts.contains(runningText)) << shown.texts.join(u'|').toStdString();
    EXPECT_EQ(shown.buttons.join(u'|').toStdString(), "确定");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
