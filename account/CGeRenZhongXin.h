#pragma once

#include "ChangeMessages.h"
#include "FixedText.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;

// The personal centre page: the logged-in account's name and the current announcement.
// A changed announcement arrives as WM_NEW_NOTICE from the announcement thread and is
// shown with a message, once per change.
class CGeRenZhongXin : public QWidget, public ChangeReceiver {
    Q_OBJECT

public:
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
