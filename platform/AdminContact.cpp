/*
 * Reads the administrator's contact from the settings and puts a default sentence in its place
 * when there is none. The overloads without a parameter open the user's settings; the others read
 * whichever settings they are given.
 */
#include "platform/AdminContact.h"

#include <QSettings>

QString adminContactSetting()
{
    // QSettings falls back to the system-wide settings of the same name for a key the user's file
    // lacks.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvane"),
                       QStringLiteral("Quorvane"));
    return adminContactSetting(settings);
}

// Trimming makes a value of spaces count as unset, like a missing key.
QString adminContactSetting(QSettings& settings)
{
    // QSettings keeps keys outside any group in the file's [General] section.
    return settings.value(QStringLiteral("AdminContact")).toString().trimmed();
}

QString adminContactText()
{
    const QString configured = adminContactSetting();
    return configured.isEmpty() ? defaultAdminContactText() : configured;
}

QString adminContactText(QSettings& settings)
{
    const QString configured = adminContactSetting(settings);
    return configured.isEmpty() ? defaultAdminContactText() : configured;
}

QString defaultAdminContactText()
{
    return QStringLiteral("管理员的联系方式尚未设置,请直接联系您的管理员。");
}
