#pragma once

#include <QString>

// Keeps a spreadsheet program from running a CSV cell as a formula. A cell that begins with
// =, +, -, @, a tab or a carriage return, behind any number of single quotes, is written
// behind one more single quote, which the program shows as text and does not run; a plain
// number such as -5 is no formula and stays as it is. Reading drops that one quote again,
// so every text reads back as it was written.
namespace FormulaGuard {

QString guarded(const QString& text);
// The text a guarded cell stands for; for every text t, unguarded(guarded(t)) == t.
QString unguarded(const QString& cell);

} // namespace FormulaGuard
