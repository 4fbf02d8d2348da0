#include "widgets/CutTextTips.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

CutTextTips::CutTextTips(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

bool CutTextTips::isCut(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    if (!item.features.testFlag(QStyleOptionViewItem::HasDisplay) || item.text.isEmpty())
        return false;
    if (item.text.contains(u'\n') || item.text.contains(QChar::LineSeparator))
        return true;
    const QWidget* widget = item.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The room the style draws the text in, less the margin it keeps on either side.
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return item.fontMetrics.horizontalAdvance(item.text) > textRect.width() - 2 * margin;
}

bool CutTextTips::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                            const QModelIndex& index)
{
    if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid() ||
        index.data(Qt::ToolTipRole).isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    if (!isCut(option, index)) {
        QToolTip::hideText();
        return true;
    }
    // The text as the cell shows it (numbers formatted), while the mouse stays on the cell.
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    QString tip = item.text;
    tip.replace(QChar::LineSeparator, u'\n'); // as the text was, not as the cell lays it out
    // A tooltip that looks like markup is drawn as markup; names and remarks can hold '<'.
    if (Qt::mightBeRichText(tip))
        tip = QStringLiteral("<p style='white-space:pre'>%1</p>").arg(tip.toHtmlEscaped());
    QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
    return true;
}

void showCutTextsAsTips(QAbstractItemView& view)
{
    view.setItemDelegate(new CutTextTips(&view));
}
