#pragma once

#include <QList>
#include <QLocale>

// Qt's own texts (the buttons of message boxes, the file chooser, the date picker's
// calendar) in the program's language, from Qt's translations as Debian installs them
// (package qt6-translations-l10n).
namespace QtTranslations {

// The locales to take Qt's texts from, the first whose translation exists: the system's
// when it is a Chinese one (so that a traditional-Chinese desktop keeps its script), else
// simplified Chinese. The program speaks nothing but Chinese, so an unset, "C" or foreign
// locale gets Chinese too rather than English buttons under Chinese texts.
QList<QLocale> candidates(const QLocale& system);

// Makes the first of those locales the default one, then loads Qt's translation for
// QLocale::system() as above and installs it into the application; false, with one line on
// standard error, when none is installed (Qt's texts stay English then). Call once, after
// the application object exists. A file chooser writes its dates as the system does all the
// same, as Qt has it.
bool install();

} // namespace QtTranslations
