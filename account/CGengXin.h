#pragma once

#include "store/FixedText.h"

#include <QDialog>

// Update reminder ("更新提醒"): the last window of an outdated copy. It shows where the new
// version can be downloaded and copies that address to the clipboard.
class CGengXin : public QDialog {
    Q_OBJECT

public:
    // The controls, by the ids they carry as object names.
    enum ControlId : int { kAddressEdit = 1028, kCopyButton = 1003, kQuitButton = 1 };

    explicit CGengXin(const QString& downloadUrl, QWidget* parent = nullptr);

    const QString& downloadUrl() const { return m_downloadUrl; }

private:
    void copyAddress();

    FixedText<300> m_downloadUrl;
};
