/*
 * Checks the ways of telling the user something: prompts, message boxes and the clipboard. A
 * RecordingPrompter takes the prompts in the first two tests, keeps their texts and answers from a
 * script.
 */
#include "tests/support/RecordingPrompter.h"
#include "widgets/Clipboard.h"
#include "widgets/MessageBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(PrompterTest, RecordsTextsAndAnswersDeletionQuestionsFromTheScript)
{
    RecordingPrompter prompter;
    prompt(QStringLiteral("添加成功"));
    // Answers are used in the order they were queued, so the first question gets true and the
    // second false.
    prompter.scriptAnswer(true);
    prompter.scriptAnswer(false);
    EXPECT_TRUE(Prompter::confirmDeletion());
    EXPECT_FALSE(Prompter::confirmDeletion());
    EXPECT_EQ(prompter.shown(),
              QStringList({QStringLiteral("添加成功"), QStringLiteral("请确认是否删除?一旦删除无法找回"),
                           QStringLiteral("请确认是否删除?一旦删除无法找回")}));
}

TEST(PrompterTest, ReachesTheInstalledPrompterFromAnotherThread)
{
    RecordingPrompter prompter;
    QThread* thread = QThread::create([] { prompt(QStringLiteral("读取完毕")); });
    thread->start();
    // Blocks this thread without running its event loop, so prompt must finish on the other thread
    // alone. It also makes sure the thread has ended before it is deleted.
    thread->wait();
    delete thread;
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("读取完毕")});
}

TEST(MessageBoxTest, ShowsItsTextAsPlainTextNeverAsRichText)
{
    const QString texts[] = {
        QStringLiteral("ERROR: relation \"<dianpu>\" does not exist"),
        QStringLiteral("<b>店铺</b> & <i>旺旺</i>"),
        QStringLiteral("连接数据库失败!\r\n错误信息:<html>"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const std::unique_ptr<QMessageBox> box =
            messageBox(QMessageBox::Information, QStringLiteral("Quorvane 提示"), text, QMessageBox::Ok);
        // By default a QMessageBox guesses the format from the text, and the second one would then
        // lose its tags.
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->text(), text);
    }
}

TEST(ClipboardTest, PlacesUnicodeText)
{
    EXPECT_TRUE(Clipboard::setText(QStringLiteral("旺旺名 abc")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("旺旺名 abc"));
}

} // namespace
