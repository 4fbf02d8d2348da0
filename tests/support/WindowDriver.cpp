/*
 * Finds controls by id and works them through Qt's own events, so the slots and validators of a
 * real window run. Typing and pasting share emptied(), which clears the control and hands back the
 * widget that takes the keys. Readers such as column() go through the model or the combo, so rows
 * scrolled out of sight count too.
 */
#include "tests/support/WindowDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

void click(const QWidget* window, int id)
{
    // click() does nothing on a disabled button, just as for an operator.
    control<QAbstractButton>(window, id)->click();
}

namespace {

// The control with the id, emptied, as the widget that takes keys.
QWidget* emptied(const QWidget* window, int id)
{
    QWidget* edit = control<QWidget>(window, id);
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->clear();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit))
        plain->clear();
    else if (auto* combo = qobject_cast<QComboBox*>(edit)) {
        combo->clearEditText();
        // Keys go to the line edit inside the combo, which exists only while the combo is
        // editable.
        edit = combo->lineEdit();
    }
    return edit;
}

} // namespace

void type(const QWidget* window, int id, const QString& text)
{
    typeInto(emptied(window, id), text);
}

void paste(const QWidget* window, int id, const QString& text)
{
    QWidget* edit = emptied(window, id);
    // The text stays on the clipboard afterwards and replaces what was there.
    QGuiApplication::clipboard()->setText(text);
    QTest::keySequence(edit, QKeySequence::Paste);
}

void typeInto(QWidget* edit, const QString& text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(edit, ch.toLatin1());
        } else {
            // QTest's key clicks cannot carry Chinese; an input method commits it.
            QInputMethodEvent commit;
            commit.setCommitString(QString(ch));
            QApplication::sendEvent(edit, &commit);
        }
    }
}

QStringList column(const QWidget* window, int listId, int column)
{
    const QAbstractItemModel* model = control<QTableView>(window, listId)->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

QStringList entries(const QWidget* window, int comboId)
{
    const QComboBox* combo = control<QComboBox>(window, comboId);
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

void selectRow(const QWidget* window, int listId, int row)
{
    auto* view = control<QTableView>(window, listId);
    // The viewport receives the mouse events of a view, and visualRect() answers in its
    // coordinates, so the row has to be within the visible part.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
}

void doubleClickRow(const QWidget* window, int listId, int row)
{
    auto* view = control<QTableView>(window, listId);
    const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
    // A real double click begins with a single one, which selects the row before the second press
    // arrives.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

void choose(const QWidget* window, int comboId, const QString& entry)
{
    auto* combo = control<QComboBox>(window, comboId);
    const int at = combo->findText(entry, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ASSERT_GE(at, 0) << entry.toStdString();
    // This emits currentIndexChanged only if the entry differs from the current one, and never
    // activated, which Qt keeps for the user's own choice.
    combo->setCurrentIndex(at);
}
