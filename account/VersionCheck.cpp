/*
 * Compares the version named by the database with the program's own and shows the update reminder
 * on a mismatch.
 */
#include "account/VersionCheck.h"

#include "account/CGengXin.h"
#include "store/CShuJuKu.h"

bool isCurrentVersion(const QString& latestVersion, const QString& programVersion)
{
    return !latestVersion.isEmpty() && latestVersion == programVersion;
}

bool checkProgramVersion(CShuJuKu& db, const QString& programVersion)
{
    // Must come first: the comparison and the reminder read db's fields.
    db.QueryVersion();
    if (isCurrentVersion(db.szLatestVersion, programVersion))
        return true;
    CGengXin reminder(db.szDownloadUrl);
    reminder.exec();
    return false;
}
