#include "buyers/CADDYuMiao.h"

#include "buyers/AddressImport.h"
#include "buyers/BuyerForm.h"
#include "store/LoadHandOver.h"
#include "store/Upkeep.h"
#include "widgets/ControlId.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A new buyer's credit until another level is chosen.
constexpr int kFirstCredit = 1;
} // namespace

void YuMiaoDialogData::registerWith(LoadHandOver& handOver)
{
    handOver.receiveYuTang(Receiver::ADDYuMiao, &arrYuTang);
    handOver.receiveWeiXin(Receiver::ADDYuMiao, &arrWeiXin);
}

CADDYuMiao::CADDYuMiao(YuMiaoDialogData& data, QWidget* parent)
    : QDialog(parent)
    , m_data(data)
    , m_form(new BuyerForm(kImportButton, AddressImport::kDialogSplitMessage, this))
{
    setWindowTitle(QStringLiteral("添加鱼苗"));
    auto* enterButton = withId(new QPushButton(QStringLiteral("录入"), this), kEnterButton);
    auto* cancelButton = withId(new QPushButton(QStringLiteral("取消"), this), kCancelButton);
    enterButton->setDefault(true);
    cancelButton->setAutoDefault(false);
    connect(enterButton, &QPushButton::clicked, this, &CADDYuMiao::enter);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(enterButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_form);
    layout->addLayout(buttons);
    refreshChoices();
}

void CADDYuMiao::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    refreshChoices();
}

void CADDYuMiao::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    refreshChoices();
}

void CADDYuMiao::refreshChoices()
{
    m_form->fillOwners(m_data.arrWeiXin);
    m_form->chooseCredit(kFirstCredit);
}

void CADDYuMiao::enter()
{
    if (m_form->enterNew(m_data.arrYuTang))
        m_form->clear();
}

void CADDYuMiao::onYuTangAdded(const CYuTang& buyer)
{
    m_data.arrYuTang.append(buyer);
}

void CADDYuMiao::onYuTangUpdated(const CYuTang& old, const CYuTang& now)
{
    Upkeep::replaceBuyer(m_data.arrYuTang, old, now);
}

void CADDYuMiao::onYuTangDeleted(const CYuTang& buyer)
{
    Upkeep::removeBuyer(m_data.arrYuTang, buyer);
}

void CADDYuMiao::onWeiXinAdded(const CGuiShuWeiXin& account)
{
    m_data.arrWeiXin.append(account);
    m_form->addOwner(account);
}

void CADDYuMiao::onWeiXinUpdated(const CGuiShuWeiXin& old, const CGuiShuWeiXin& now)
{
    if (Upkeep::renameWeiXin(m_data.arrWeiXin, old, now) >= 0)
        m_form->renameOwner(now);
}

void CADDYuMiao::onWeiXinDeleted(const CGuiShuWeiXin& account)
{
    if (Upkeep::removeWeiXin(m_data.arrWeiXin, account) >= 0)
        m_form->removeOwner(account);
}
