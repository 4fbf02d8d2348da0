#pragma once

#include <QString>

// Puts Unicode text on the system clipboard. A failure writes one line to standard output.
namespace Clipboard {
bool setText(const QString& text);
}
