/*
 * Starts with an empty model and fills it from the given function when the popup first opens.
 */
#include "widgets/LazyListBox.h"

#include <QLineEdit>
#include <QListView>
#include <QStringListModel>

LazyListBox::LazyListBox(std::function<QStringList()> entries, QWidget* parent)
    : QComboBox(parent)
    , m_entries(std::move(entries))
    , m_model(new QStringListModel(this))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    // Sizing the box to its longest entry would measure every entry.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(20);
    // Lets the view measure one row and use its height for all.
    if (auto* list = qobject_cast<QListView*>(view()))
        list->setUniformItemSizes(true);
    setModel(m_model);
}

void LazyListBox::showPopup()
{
    if (m_entries) {
        // Filling the model and resetting the index would change the edit text, so it is saved and
        // put back.
        const QString typed = currentText();
        m_model->setStringList(m_entries());
        // An empty function marks the entries as made, and whatever it captured is released.
        m_entries = nullptr;
        setCurrentIndex(-1);
        setEditText(typed);
    }
    QComboBox::showPopup();
}
