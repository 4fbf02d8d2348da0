#include "widgets/MessageBox.h"

std::unique_ptr<QMessageBox> messageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    auto box = std::make_unique<QMessageBox>(icon, title, QString(), buttons);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setDefaultButton(defaultButton);
    return box;
}
