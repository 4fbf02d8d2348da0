#include "platform/Prompter.h"
#include "widgets/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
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
