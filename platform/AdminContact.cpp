#include "platform/AdminContact.h"

#include <QSettings>

QString adminContactText()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvane"),
                       QStringLiteral("Quorvane"));
    return adminContactText(settings);
}

QString adminContactText(QSettings& settings)
{
    // QSettings keeps keys outside any group in the file's [General] section.
    const QString configured = settings.value(QStringLiteral("AdminContact")).toString().trimmed();
    return configured.isEmpty() ? defaultAdminContactText() : configured;
}

QString defaultAdminContactText()
{
    return QStringLiteral("管理员联系方式未设置(Quorvane.ini的[General]中的AdminContact)");
}
