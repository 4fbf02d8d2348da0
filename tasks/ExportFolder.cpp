/*
 * Picks the starting folder for an export from a stored setting and falls back when that folder is
 * gone. The overloads taking settings do the work, and the others run them on the program's own
 * file.
 */
#include "tasks/ExportFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace ExportFolder {

namespace {

const QString kLastFolder = QStringLiteral("Export/LastFolder");

// The program's settings file, Quorvane.ini in the user's configuration folder.
std::unique_ptr<QSettings> programSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvane"),
                                       QStringLiteral("Quorvane"));
}

} // namespace

QString start(QSettings& settings)
{
    const QString last = settings.value(kLastFolder).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString start()
{
    return start(*programSettings());
}

void remember(QSettings& settings, const QString& savedFile)
{
    // Only the folder is kept: /home/a/out/x.csv is stored as /home/a/out.
    settings.setValue(kLastFolder, QFileInfo(savedFile).absolutePath());
}

void remember(const QString& savedFile)
{
    // The temporary settings object is destroyed at the end of this statement, which writes the
    // value out.
    remember(*programSettings(), savedFile);
}

} // namespace ExportFolder
