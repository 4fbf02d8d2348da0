/*
 * Sets FONTCONFIG_FILE in the process's own environment once the preference file is found.
 */
#include "platform/ColourEmoji.h"

#include <QDir>
#include <QFileInfo>

namespace ColourEmoji {

QString preferenceFile(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("../share/quorvane/fonts.conf"));
}

void prefer(const QString& programFolder)
{
    const QString file = preferenceFile(programFolder);
    // Even an empty FONTCONFIG_FILE counts as set and is kept.
    if (qEnvironmentVariableIsSet("FONTCONFIG_FILE") || !QFileInfo(file).isFile())
        return;
    qputenv("FONTCONFIG_FILE", QFile::encodeName(QFileInfo(file).canonicalFilePath()));
}

} // namespace ColourEmoji
