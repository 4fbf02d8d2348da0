#include "widgets/DesktopServices.h"

#include "platform/Prompter.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

namespace {

const QString kTitle = QStringLiteral("Quorvane 提示");

// Shows real message boxes, each over the window that asked (messageBoxOwner()). A box
// asked for from a background thread is shown on the GUI thread while the asking thread
// waits, since widgets live only on the GUI thread.
class MessageBoxPrompter final : public Prompter {
public:
    void inform(const QString& text) override { inform(kTitle, text); }

    void inform(const QString& title, const QString& text) override
    {
        onGuiThread([&] {
            auto box = messageBox(QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::NoButton,
                                  messageBoxOwner());
            execMessageBox(box);
        });
    }

    bool confirm(const QString& title, const QString& text) override
    {
        bool yes = false;
        onGuiThread([&] {
            auto box = messageBox(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::No, messageBoxOwner());
            yes = execMessageBox(box) == QMessageBox::Yes;
        });
        return yes;
    }

private:
    template <typename Show>
    static void onGuiThread(Show show)
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (QThread::currentThread() == app->thread())
            show();
        else
            QMetaObject::invokeMethod(app, show, Qt::BlockingQueuedConnection);
    }
};

} // namespace

void installDesktopServices()
{
    static MessageBoxPrompter prompter;
    Prompter::install(&prompter);
    followActiveWindows();
}
