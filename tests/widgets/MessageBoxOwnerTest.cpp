#include "platform/Prompter.h"
#include "widgets/FileDialogs.h"
#include "widgets/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The desktop's prompter (installed by the test main, as the program installs it at start)
// shows each box over the window that asked. What a box sees while it is open is read
// from a timer, since the box runs its own event loop.
class MessageBoxOwnerTest : public ::testing::Test {
protected:
    // Runs ask; when a message box opens meanwhile, notes its owner window and presses
    // answer. Answers whether a box opened.
    bool whileABoxIsOpen(const std::function<void()>& ask, QMessageBox::StandardButton answer)
    {
        bool opened = false;
        QTimer probe;
        probe.setInterval(10);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            probe.stop();
            opened = true;
            owner = box->parentWidget();
            box->button(answer)->click();
        });
        probe.start();
        ask();
        return opened;
    }

    QPointer<QWidget> owner;
};

TEST_F(MessageBoxOwnerTest, ABoxAskedFromAnOpenDialogOpensOverThatDialog)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("添加鱼苗"));
    bool answered = true;
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(whileABoxIsOpen([] { prompt(QStringLiteral("添加成功")); }, QMessageBox::Ok));
        EXPECT_EQ(owner, &dialog);
        owner = nullptr;
        EXPECT_TRUE(whileABoxIsOpen([&] { answered = Prompter::confirmDeletion(); }, QMessageBox::No));
        EXPECT_EQ(owner, &dialog);
        dialog.accept();
    });
    dialog.exec();
    EXPECT_FALSE(answered);
}

// A main window the operator works in; the file chooser it opens is answered with "保存".
class ActiveWindowTest : public MessageBoxOwnerTest {
protected:
    void SetUp() override
    {
        window.setWindowTitle(QStringLiteral("Quorvane"));
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QString saveThroughTheChooser()
    {
        QTimer save;
        save.setInterval(10);
        QObject::connect(&save, &QTimer::timeout, [&] {
            if (auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                save.stop();
                static_cast<QDialog*>(chooser)->accept(); // "保存"
            }
        });
        save.start();
        return FileDialogs::saveFile(&window, QStringLiteral("导出表格"), dir.filePath(QStringLiteral("鱼苗.xlsx")),
                                     QStringLiteral("Excel 表格 (*.xlsx)"));
    }

    QTemporaryDir dir;
    QWidget window;
};

TEST_F(ActiveWindowTest, ABoxAfterAFileChooserClosedOpensOverTheWindowThatOpenedIt)
{
    ASSERT_EQ(saveThroughTheChooser(), dir.filePath(QStringLiteral("鱼苗.xlsx")));
    EXPECT_TRUE(whileABoxIsOpen([] { prompt(QStringLiteral("导出成功")); }, QMessageBox::Ok));
    EXPECT_EQ(owner, &window);
}

TEST_F(ActiveWindowTest, ABoxAfterAConfirmationOpensOverTheSameWindow)
{
    bool yes = false;
    EXPECT_TRUE(whileABoxIsOpen([&] { yes = Prompter::confirmDeletion(); }, QMessageBox::Yes));
    ASSERT_TRUE(yes);
    EXPECT_EQ(owner, &window);
    owner = nullptr;
    EXPECT_TRUE(whileABoxIsOpen([] { prompt(QStringLiteral("删除成功")); }, QMessageBox::Ok));
    EXPECT_EQ(owner, &window);
}

TEST_F(ActiveWindowTest, AWindowGoneToTheTrayOwnsNoBox)
{
    window.hide();
    EXPECT_TRUE(whileABoxIsOpen([] { prompt(QStringLiteral("管理员的联系方式")); }, QMessageBox::Ok));
    EXPECT_EQ(owner, nullptr);
}

TEST_F(MessageBoxOwnerTest, ABoxAskedWithNoWindowOpenHasNoOwner)
{
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(whileABoxIsOpen([] { prompt(QStringLiteral("读取完毕")); }, QMessageBox::Ok));
    EXPECT_EQ(owner, nullptr);
}

TEST_F(MessageBoxOwnerTest, ABoxWhoseOwnerGoesWhileItIsOpenGoesWithIt)
{
    auto* dialog = new QDialog;
    dialog->show();
    auto box = messageBox(QMessageBox::Information, QStringLiteral("Quorvane 提示"), QStringLiteral("x"),
                          QMessageBox::Ok, QMessageBox::NoButton, dialog);
    QTimer::singleShot(0, [dialog] { delete dialog; });
    EXPECT_EQ(execMessageBox(box), QMessageBox::NoButton);
    EXPECT_EQ(box, nullptr);
}

} // namespace
