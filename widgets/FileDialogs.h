#pragma once

#include <QString>

class QWidget;

// The file choosers of imports, exports and restores: the desktop's own where it has one,
// else Qt's, opened in the detail view and large enough that each file's size and date
// show beside its name, and the places beside the list their names whole. An empty answer
// is a chooser left without a file.
namespace FileDialogs {

QString openFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter);
// proposed names the folder to start in and the file name offered.
QString saveFile(QWidget* parent, const QString& title, const QString& proposed, const QString& filter);

} // namespace FileDialogs
