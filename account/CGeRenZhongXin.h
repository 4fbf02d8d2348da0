#pragma once

#include "store/FixedText.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;

// Personal centre page ("个人中心"): the logged-in account's name and the current
// announcement. A changed announcement is handed over by the announcement thread and is
// shown with a message, once per change.
class CGeRenZhongXin : public QWidget {
    Q_OBJECT

public:
    // The controls, by the ids they carry as object names.
    enum ControlId : int { kAccountLabel = 1056, kNoticeBox = 1072, kRefreshButton = 1005 };

    explicit CGeRenZhongXin(const QString& notice, QWidget* parent = nullptr);

    // The announcement the page knows: the one read at start-up, then the latest handed over.
    QString notice() const { return m_notice; }

    // Reads the account's name again on a connection of its own and shows it.
    void refreshAccount();

    // Shows an announcement, and says so when it differs from the one shown.
    void takeNotice(const QString& text);

private:
    FixedText<500> m_notice;
    QLabel* m_accountName;
    QPlainTextEdit* m_noticeBox;
};
