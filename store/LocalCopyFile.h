#pragma once

#include "store/LocalCopy.h"

#include <QByteArrayView>
#include <variant>

// The file a local copy is kept in: the program's stamp, the origin, the position and every
// record, sealed by a checksum. A file that is not whole, not this program's, or not the
// account's is refused as a whole; nothing of it is used. What a file costs to read is
// bound by its size: no count or length it states is believed beyond the bytes it has.
namespace LocalCopyFile {

enum class Refusal {
    Missing,      // no copy yet
    Damaged,      // cut short, altered, or no copy at all
    OtherVersion, // written by another version of the program or of the tables
    Foreign,      // of another server, database or account
};
using Read = std::variant<LocalCopy, Refusal>;

// The checksum's bytes, at the end of the file.
inline constexpr qsizetype kChecksumSize = 32;
// The largest copy read: an account of a million tasks takes some 70 MB.
inline constexpr qint64 kLargestFile = qint64(1) << 30;

QByteArray encode(const LocalCopy& copy, const LocalCopyStamp& stamp = LocalCopyStamp::current());
// What came before the checksum, with the checksum after it.
QByteArray sealed(QByteArray content);
Read decode(QByteArrayView bytes, const LocalCopyOrigin& expected,
            const LocalCopyStamp& stamp = LocalCopyStamp::current());

// The folder the copies are kept in, beside the embedded database but never it.
QString defaultFolder();
// The file of that origin's copy in folder: one per server, database and account.
QString pathIn(const QString& folder, const LocalCopyOrigin& origin);

// Writes bytes in place of the file at path, all or nothing (a file beside it, renamed
// over it), the folder made 0700 and the file 0600. False when it could not.
bool write(const QString& path, const QByteArray& bytes);
// Missing when there is no file at path; a file that is no plain file of this user's, or
// is larger than kLargestFile, is refused unread.
Read read(const QString& path, const LocalCopyOrigin& expected,
          const LocalCopyStamp& stamp = LocalCopyStamp::current());

} // namespace LocalCopyFile
