#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

// Draws cells as the standard delegate does and, when a cell's text does not fit its
// column and is shown cut short ("tb_buyer_77…"), shows the whole text as the cell's
// tooltip. A cell whose model gives a tooltip of its own keeps that one. Every report list
// and tree of the program has it.
class CutTextTips : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit CutTextTips(QObject* parent);

    // Whether the cell's text is shown cut short in option's rectangle: wider than the room
    // the style gives it, or of several lines in a one-line cell.
    bool isCut(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

// Gives view the delegate above.
void showCutTextsAsTips(QAbstractItemView& view);
