#pragma once

#include "store/ChangeMessages.h"
#include "store/FixedText.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;

// Personal centre page ("个人中心"): the logged-in account's name and the current
// announcement. A changed announcement arrives as WM_NEW_NOTICE from the announcement
// thread and is shown with a message, once per change.
class CGeRenZhongXin : public QWidget, public ChangeReceiver {
    Q_OBJECT

public:
    // The controls, by the ids they carry as object names.
    enum ControlId : int { kAccountLabel = 1056, kNoticeBox = 1072, kRefreshButton = 1005 };

    explicit CGeRenZhongXin(const QString& notice, QWidget* parent = nullptr);

    // The announcement the page knows: the one read at start-up, then the latest handed over.
    QString notice() const { return m_notice; }

    // Reads the account's name again on a connection of its own and shows it.
    void refreshAccount();

protected:
    void onNewNotice(const QString& text) override;

private:
    FixedText<500> m_notice;
    QLabel* m_accountName;
    QPlainTextEdit* m_noticeBox;
};
