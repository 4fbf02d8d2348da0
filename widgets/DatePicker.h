#pragma once

class QDateEdit;
class QWidget;

// A date picker in the short date format of the program's own language, so that the year
// shows whole ("2018/11/9") also on a desktop whose short format has two-digit years or
// another language; a calendar drops down from it.
QDateEdit* shortDatePicker(QWidget* parent);
