#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The main window's status bar part while the account loads: what is being read and how
// much of the account has been read.
class LoadStatus final : public QWidget {
    Q_OBJECT
public:
    enum ControlId { kWhatLabel = 1, kProgressBar };

    explicit LoadStatus(QWidget* parent = nullptr);

    // table: the database table being read; percent: of the account's rows.
    void showProgress(const QString& table, int percent);

    // What the operator calls the rows of a database table ("店铺" for DianPu).
    static QString nameOf(const QString& table);

private:
    QLabel* m_what;
    QProgressBar* m_bar;
};
