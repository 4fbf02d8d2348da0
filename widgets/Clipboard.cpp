/*
 * Places a text on the clipboard and reads it back, so success means the text really arrived.
 */
#include "widgets/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cstdio>

namespace Clipboard {

bool setText(const QString& text)
{
    // Without a QGuiApplication there is no clipboard to ask for.
    QClipboard* clipboard =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    if (clipboard) {
        clipboard->setText(text);
        if (clipboard->text() == text)
            return true;
    }
    std::fputs("Clipboard: could not place the text on the clipboard\n", stdout);
    std::fflush(stdout);
    return false;
}

} // namespace Clipboard
