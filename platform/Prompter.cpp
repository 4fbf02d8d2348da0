#include "Prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <atomic>
#include <cstdio>

namespace {

// Never the main window's caption: the data store finds the main window by that caption.
const QString kTitle = QStringLiteral("Quorvane 提示");

// Shows real message boxes. A box asked for from a background thread is shown on the
// GUI thread while the asking thread waits, since widgets live only on the GUI thread.
// Without a GUI (command-line tools) the text goes to standard error instead.
class MessageBoxPrompter final : public Prompter {
public:
    void inform(const QString& text) override { inform(kTitle, text); }

    void inform(const QString& title, const QString& text) override
    {
        onGuiThread([&] { QMessageBox::information(nullptr, title, text); }, text);
    }

    bool confirm(const QString& title, const QString& text) override
    {
        bool yes = false;
        onGuiThread([&] {
            yes = QMessageBox::question(nullptr, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                == QMessageBox::Yes;
        }, text);
        return yes;
    }

private:
    template <typename Show>
    static void onGuiThread(Show show, const QString& text)
    {
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!app) {
            std::fprintf(stderr, "%s\n", text.toUtf8().constData());
            return;
        }
        if (QThread::currentThread() == app->thread())
            show();
        else
            QMetaObject::invokeMethod(app, show, Qt::BlockingQueuedConnection);
    }
};

MessageBoxPrompter& messageBoxPrompter()
{
    static MessageBoxPrompter prompter;
    return prompter;
}

std::atomic<Prompter*> installed{nullptr};

} // namespace

Prompter& Prompter::current()
{
    Prompter* p = installed.load();
    return p ? *p : messageBoxPrompter();
}

Prompter* Prompter::install(Prompter* prompter)
{
    return installed.exchange(prompter);
}

bool Prompter::confirmDeletion()
{
    return current().confirm(QStringLiteral("删除确认"), QStringLiteral("请确认是否删除?一旦删除无法找回"));
}
