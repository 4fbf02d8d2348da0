/*
 * Stacks a dialog's fields, buttons and list from top to bottom.
 */
#include "widgets/DialogLayout.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

void layOutDialog(QDialog* dialog, QLayout* fields, const QList<QPushButton*>& buttons, QWidget* list)
{
    auto* row = new QHBoxLayout;
    for (QPushButton* button : buttons)
        row->addWidget(button);
    // Created on the dialog, it makes the widgets laid out in it the dialog's children.
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(fields);
    layout->addLayout(row);
    layout->addWidget(list, 1);
}
