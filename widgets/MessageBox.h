#pragma once

#include <QMessageBox>
#include <memory>

// The box every text the user is told appears in, over its owner window when it has one.
// Its text is shown as it is, never read as rich text: database errors, settings and typed
// names can hold '<' or '&'.
std::unique_ptr<QMessageBox> messageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                        QWidget* owner = nullptr);

// The window a box asked for now belongs to: the open modal dialog, else the active window,
// else (no window active for a moment, as just after a file chooser or a box closed) the
// latest active window still shown, else the only window shown; nullptr when there is none
// (the main window hidden in the notification area, say).
QWidget* messageBoxOwner();
// Starts noting which window is active, for messageBoxOwner(); once the QApplication exists.
void followActiveWindows();

// Shows box until it is answered and answers the button pressed. Should its owner window be
// destroyed meanwhile, which takes the box along, box lets go of it and the answer is
// QMessageBox::NoButton.
int execMessageBox(std::unique_ptr<QMessageBox>& box);
