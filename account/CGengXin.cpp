/*
 * Shows the download address in a read-only field and offers to copy it or to leave. The copy
 * button works on the stored address and keeps the dialog open. The quit button only closes the
 * dialog; ending the program is left to the caller.
 */
#include "account/CGengXin.h"

#include "platform/Prompter.h"
#include "widgets/Clipboard.h"
#include "widgets/ControlId.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CGengXin::CGengXin(const QString& downloadUrl, QWidget* parent)
    : QDialog(parent)
    , m_downloadUrl(downloadUrl)
{
    setWindowTitle(QStringLiteral("更新提醒"));

    // Read-only, so that the address shown is always the address copied.
    auto* address = new QLineEdit(m_downloadUrl, this);
    withId(address, kAddressEdit);
    address->setReadOnly(true);
    address->setMinimumWidth(360);
    // Shows a long address from its beginning instead of its end.
    address->setCursorPosition(0);

    auto* copy = new QPushButton(QStringLiteral("复制地址"), this);
    withId(copy, kCopyButton);
    // Push buttons in a dialog are auto-default, so a focused copy button would take over Enter;
    // this keeps Enter on the quit button.
    copy->setAutoDefault(false);
    auto* quit = new QPushButton(QStringLiteral("退出程序"), this);
    withId(quit, kQuitButton);
    quit->setDefault(true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请下载新版"), this), 0, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("下载地址："), this), 1, 0);
    layout->addWidget(address, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(quit);
    layout->addLayout(buttons, 2, 0, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(copy, &QPushButton::clicked, this, &CGengXin::copyAddress);
    connect(quit, &QPushButton::clicked, this, &QDialog::accept);
}

void CGengXin::copyAddress()
{
    // A failure has been written to standard output; nothing is shown on screen.
    if (Clipboard::setText(m_downloadUrl))
        prompt(QStringLiteral("复制完毕"));
}
