#pragma once

#include <QString>

// Text from the database or the command line as it may be printed on the administrator's
// terminal: control and formatting characters (escape sequences, line and direction
// marks) are written as \uXXXX, so that a stored name cannot move the cursor, change
// colours or hide what follows it.
QString printable(const QString& text);
