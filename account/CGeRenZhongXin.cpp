#include "account/CGeRenZhongXin.h"

#include "platform/Prompter.h"
#include "store/CShuJuKu.h"
#include "widgets/ControlId.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

CGeRenZhongXin::CGeRenZhongXin(const QString& notice, QWidget* parent)
    : QWidget(parent)
    , m_notice(notice)
    , m_accountName(new QLabel(this))
    , m_noticeBox(new QPlainTextEdit(this))
{
    withId(m_accountName, kAccountLabel);
    m_accountName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // What the operator types here is neither stored nor sent; the next announcement replaces it.
    withId(m_noticeBox, kNoticeBox);
    m_noticeBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_noticeBox->setPlainText(m_notice);
    auto* refresh = new QPushButton(QStringLiteral("更新"), this);
    withId(refresh, kRefreshButton);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("账号名:"), this), 0, 0);
    layout->addWidget(m_accountName, 0, 1);
    layout->addWidget(refresh, 0, 2);
    layout->addWidget(new QLabel(QStringLiteral("最新公告:"), this), 1, 0, 1, 3);
    layout->addWidget(m_noticeBox, 2, 0, 1, 3);
    layout->setColumnStretch(1, 1);

    connect(refresh, &QPushButton::clicked, this, &CGeRenZhongXin::refreshAccount);
    refreshAccount();
}

void CGeRenZhongXin::refreshAccount()
{
    CShuJuKu db;
    // A failed query has been reported; the page keeps the name it shows.
    if (db.QueryAccountInfo() != CShuJuKu::kQueryFailed)
        m_accountName->setText(db.szAccountName);
}

void CGeRenZhongXin::takeNotice(const QString& text)
{
    const decltype(m_notice) changed = text;
    if (changed == m_notice)
        return;
    m_notice = changed;
    m_noticeBox->setPlainText(m_notice);
    // Shown even while another page covers this one.
    prompt(QStringLiteral("系统有新公告,请到【个人中心】公告栏查看"));
}
