#include "widgets/MessageBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QPointer>
#include <QSpacerItem>

std::unique_ptr<QMessageBox> messageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                        QWidget* owner)
{
    auto box = std::make_unique<QMessageBox>(icon, title, QString(), buttons, owner);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setDefaultButton(defaultButton);
    // A short text leaves the box too narrow for its title, which the window manager would
    // cut short; the caption font is larger than the box's and shares the bar with its buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        const int titleWidth = box->fontMetrics().horizontalAdvance(title) * 3 / 2 + 80;
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                      1, grid->columnCount());
    }
    return box;
}

QWidget* messageBoxOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

int execMessageBox(std::unique_ptr<QMessageBox>& box)
{
    const QPointer<QMessageBox> alive(box.get());
    const int answer = box->exec();
    if (!alive) {
        (void)box.release();
        return QMessageBox::NoButton;
    }
    return answer;
}
