#pragma once

#include <QList>

class QDialog;
class QLayout;
class QPushButton;
class QWidget;

// The layout every catalogue dialog with a list shares: its fields, a row of its buttons,
// then the list, which takes the room left.
void layOutDialog(QDialog* dialog, QLayout* fields, const QList<QPushButton*>& buttons, QWidget* list);
