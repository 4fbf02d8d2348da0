#pragma once

#include <QString>

// Gives a control the id the dialog's controls are known by, as its object name.
template <typename Widget>
Widget* withId(Widget* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}
