#pragma once

#include <QString>

class QSettings;

// How to reach the administrator, where the operator is told to contact them. It is the
// setting AdminContact of section [General] in the application's settings file
// (~/.config/Quorvane/Quorvane.ini, see the README); no contact is built in.

// The configured contact ("QQ 12345678 王管理员"), or empty when none is set; for texts that
// add it to a sentence of their own ("删除鱼苗出错请联系管理员…").
QString adminContactSetting();
QString adminContactSetting(QSettings& settings);

// What "联系管理员" shows: the configured contact, or defaultAdminContactText().
QString adminContactText();
QString adminContactText(QSettings& settings);

// What "联系管理员" shows while no contact is configured: a plain sentence for the operator,
// without the setting's name (the README says where the administrator sets it).
QString defaultAdminContactText();
