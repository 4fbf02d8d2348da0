/*
 * Runs the add-buyer dialog around a shared BuyerForm, which does the checking and entering. The
 * dialog supplies the two buttons, the buyers to test against and the owner list, and refills the
 * choices whenever it is shown or hidden. Account changes that arrive in between are passed on to
 * the form.
 */
#include "buyers/CADDYuMiao.h"

#include "buyers/AddressImport.h"
#include "buyers/BuyerForm.h"
#include "widgets/ControlId.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A new buyer's credit until another level is chosen.
constexpr int kFirstCredit = 1;
} // namespace

CADDYuMiao::CADDYuMiao(YuMiaoDialogData& data, QWidget* parent)
    : QDialog(parent)
    , CopyKeeper(data.copies())
    , m_data(data)
    , m_form(new BuyerForm(kImportButton, AddressImport::kDialogSplitMessage, this))
{
    setWindowTitle(QStringLiteral("添加鱼苗"));
    auto* enterButton = withId(new QPushButton(QStringLiteral("录入"), this), kEnterButton);
    auto* cancelButton = withId(new QPushButton(QStringLiteral("取消"), this), kCancelButton);
    // Enter presses "录入"; without autoDefault, "取消" does not take that role over when it has the
    // focus.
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
    // The form is emptied only after a successful entry, so refused input stays for correction.
    if (m_form->enterNew(m_data.arrYuTang))
        m_form->clear();
}

void CADDYuMiao::followed(const Change<CGuiShuWeiXin>& change, qsizetype at)
{
    m_form->followOwners(change, at);
}
