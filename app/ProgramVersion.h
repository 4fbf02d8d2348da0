#pragma once

#include <QString>

// The version of this program, compared at start-up with the newest version the database names.
inline QString programVersion()
{
    return QStringLiteral("2018.11.09.03");
}
