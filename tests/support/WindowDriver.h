#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <ostream>

// Drives a real window the way an operator does, finding each control by the id it
// carries as its object name.

// Lets failing expectations show texts as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// The control with the given id in window; fails the test when there is none.
template <typename Control>
Control* control(const QWidget& window, int id)
{
    auto* found = window.findChild<Control*>(QString::number(id));
    if (!found)
        ADD_FAILURE() << "no control " << id;
    return found;
}
template <typename Control>
Control* control(const QWidget* window, int id)
{
    return control<Control>(*window, id);
}

void click(const QWidget* window, int id);
// Empties an edit (a line, a text box or an editable combo) and types the text key by key.
void type(const QWidget* window, int id, const QString& text);
// Empties an edit (a line, a text box or an editable combo) and pastes the text into it
// from the clipboard, line breaks and tabs included.
void paste(const QWidget* window, int id, const QString& text);
// Types into a control the way a keyboard does: ASCII from the keys, every other character
// committed by an input method, one at a time.
void typeInto(QWidget* edit, const QString& text);
// The texts of one column of a list, top to bottom.
QStringList column(const QWidget* window, int listId, int column);
// The entries of a drop-down list, in order.
QStringList entries(const QWidget* window, int comboId);
void selectRow(const QWidget* window, int listId, int row);
void doubleClickRow(const QWidget* window, int listId, int row);
// Picks the entry that reads exactly entry.
void choose(const QWidget* window, int comboId, const QString& entry);
