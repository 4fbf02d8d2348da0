/*
 * Makes a date edit with a calendar and a fixed Chinese format, whatever the system's locale.
 */
#include "widgets/DatePicker.h"

#include <QDateEdit>
#include <QLocale>

QDateEdit* shortDatePicker(QWidget* parent)
{
    auto* picker = new QDateEdit(parent);
    picker->setDisplayFormat(QLocale(QLocale::Chinese, QLocale::China).dateFormat(QLocale::ShortFormat));
    picker->setCalendarPopup(true);
    return picker;
}
