/*
 * Chooses who receives the program's messages and questions. A prompter installed for the calling
 * thread comes first, then the one installed for all threads, then standard error. Both install
 * functions return the previous prompter so that the caller can put it back, as HeldBackTexts does
 * in its destructor.
 */
#include "platform/Prompter.h"

#include <atomic>
#include <cstdio>
#include <utility>

namespace {

// Until a program with windows installs its message boxes (command-line tools never do),
// texts go to standard error and questions are answered No.
class StandardErrorPrompter final : public Prompter {
public:
    void inform(const QString& text) override { write(text); }
    void inform(const QString&, const QString& text) override { write(text); }
    bool confirm(const QString&, const QString& text) override
    {
        write(text);
        return false;
    }

private:
    static void write(const QString& text) { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }
};

// Built at first use, so it is ready even for a message during static initialisation.
StandardErrorPrompter& standardErrorPrompter()
{
    static StandardErrorPrompter prompter;
    return prompter;
}

// Just the pointers are kept, without ownership: a prompter must be taken out before it is
// destroyed. The shared one is atomic because any thread may read it.
std::atomic<Prompter*> installed{nullptr};
thread_local Prompter* installedForThisThread = nullptr;

} // namespace

Prompter& Prompter::current()
{
    if (installedForThisThread)
        return *installedForThisThread;
    Prompter* p = installed.load();
    return p ? *p : standardErrorPrompter();
}

Prompter* Prompter::install(Prompter* prompter)
{
    return installed.exchange(prompter);
}

Prompter* Prompter::installForThisThread(Prompter* prompter)
{
    return std::exchange(installedForThisThread, prompter);
}

bool Prompter::confirmDeletion()
{
    return current().confirm(QStringLiteral("删除确认"), QStringLiteral("请确认是否删除?一旦删除无法找回"));
}
