#pragma once

#include <QMessageBox>
#include <memory>

// The box every text the user is told appears in, without an owner window. Its text is
// shown as it is, never read as rich text: database errors, settings and typed names can
// hold '<' or '&'.
std::unique_ptr<QMessageBox> messageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
