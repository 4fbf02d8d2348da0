#pragma once

#include <QString>

// Every refusal, success and failure the user sees goes through the current prompter,
// so the texts stay exact in one place and tests can record them and script answers.
class Prompter {
public:
    virtual ~Prompter() = default;

    // A plain message box with an OK button, over the window that asked for it.
    virtual void inform(const QString& text) = 0;
    // The same under a title of its own (a help text, say).
    virtual void inform(const QString& title, const QString& text) = 0;
    // A Yes/No box; true when the user answers Yes.
    virtual bool confirm(const QString& title, const QString& text) = 0;

    static Prompter& current();
    // Installs a prompter (nullptr restores standard error); returns the previous one. A
    // program with windows installs its message boxes at start; tests install a recorder.
    static Prompter* install(Prompter* prompter);
    // Installs a prompter for the calling thread only, ahead of the one for every thread
    // (nullptr removes it); returns the previous one. A background thread holds back what
    // it would say until it knows whether to say it.
    static Prompter* installForThisThread(Prompter* prompter);

    // The deletion question every delete asks first.
    static bool confirmDeletion();
};

inline void prompt(const QString& text)
{
    Prompter::current().inform(text);
}
