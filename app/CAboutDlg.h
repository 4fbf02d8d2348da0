#pragma once

#include <QDialog>

// About box ("关于 Quorvane"): the program's icon, its name and version, and an OK button.
class CAboutDlg final : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
