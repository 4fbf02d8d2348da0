#pragma once

#include <QString>

class CShuJuKu;

// True when the database names exactly this program's version. Any other text, an older
// one included, means this copy is outdated; so does no version at all.
bool isCurrentVersion(const QString& latestVersion, const QString& programVersion);

// The start-up version check on the start-up connection db: true when start-up may go on.
// Otherwise the update reminder shows the download address modally and the answer is
// false; the caller then ends the program.
bool checkProgramVersion(CShuJuKu& db, const QString& programVersion);
