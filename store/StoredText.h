#pragma once

#include "store/ConnectionSettings.h"

#include <QString>
#include <QVariant>

// Texts that Qt's drivers read lose characters: PostgreSQL's (through QString::fromUtf8)
// drops a leading U+FEFF, SQLite's (through SQLite's UTF-16) turns U+FFFE into U+FFFD. A
// statement run through Qt therefore selects a text column as its UTF-8 bytes, and reads
// them back with every character kept.
namespace StoredText {

// The column as a select list names it: its UTF-8 bytes, under the column's own name.
QString asBytes(Backend backend, const QString& column);
// The text of a value so selected; any other value as its text.
QString read(const QVariant& value);

} // namespace StoredText
