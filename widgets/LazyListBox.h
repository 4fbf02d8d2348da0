#pragma once

#include <QComboBox>
#include <functional>

class QStringListModel;

// An editable drop-down list whose entries are made the first time it opens, so that a
// list of a few hundred thousand texts costs nothing until somebody looks at it. Typed
// text is used as it is: nothing completes it and nothing is added to the entries.
class LazyListBox : public QComboBox {
public:
    LazyListBox(std::function<QStringList()> entries, QWidget* parent);

    void showPopup() override;

private:
    std::function<QStringList()> m_entries;
    QStringListModel* m_model;
};
