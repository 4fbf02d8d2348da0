#pragma once

#include <QString>

// Emoji in phrases, remarks and announcements are drawn in colour. The program reads fonts
// through its own fontconfig file, shipped beside it (share/quorvane/fonts.conf, a level
// above the folder of the program: /usr/bin, or a build's app/ and tests/): the system's
// configuration, then Noto Color Emoji ahead of DejaVu Sans, which would otherwise draw the
// commonest smileys as black outlines. A FONTCONFIG_FILE set by the user is left alone.
namespace ColourEmoji {

// The preference file for a program in programFolder.
QString preferenceFile(const QString& programFolder);

// Makes the program read fonts through the preference file when it is there. Called before
// the first font is looked up, that is before the QApplication.
void prefer(const QString& programFolder);

} // namespace ColourEmoji
