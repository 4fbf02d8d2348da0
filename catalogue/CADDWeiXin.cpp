/*
 * Maintains a list of named accounts with one text field serving both adding and renaming. Each
 * action checks the name or the selection, asks WeiXinRules against the local copies, and then
 * calls the database. The list is bound to m_data.arrWeiXin and is told of changes through
 * followed(), so the actions do not edit it.
 */
#include "catalogue/CADDWeiXin.h"

#include "catalogue/WeiXinRules.h"
#include "store/NameRules.h"
#include "widgets/DialogLayout.h"
#include "widgets/LengthGuard.h"
#include "widgets/Outcome.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Keep this text in step with the code: renaming and deleting ask for a selection, adding does
// not, and an account that has data can be renamed but not deleted.
const QString kHelp = QStringLiteral("如果需要更改以及删除操作,\n"
                                     "选中下方需要操作的微信号即可,\n"
                                     "微信号下已经有数据的只能修改不能删除,\n"
                                     "添加则不需要选中");

} // namespace

// m_list is built from m_data, and m_nameLength from m_name, so the order in which the header
// declares these members matters.
CADDWeiXin::CADDWeiXin(WeiXinDialogData& data, QWidget* parent)
    : QDialog(parent)
    , CopyKeeper(data.copies())
    , m_data(data)
    , m_name(withId(new QLineEdit(this), kNameEdit))
    , m_nameLength(new LengthGuard(m_name, WeiXinRules::nameLength()))
    , m_list(m_data.arrWeiXin, QStringLiteral("微信"), this)
{
    setWindowTitle(QStringLiteral("微信操作"));
    auto* addButton = withId(new QPushButton(QStringLiteral("添加"), this), kAddButton);
    auto* renameButton = withId(new QPushButton(QStringLiteral("更改"), this), kRenameButton);
    auto* deleteButton = withId(new QPushButton(QStringLiteral("删除"), this), kDeleteButton);
    auto* helpButton = withId(new QPushButton(QStringLiteral("使用帮助"), this), kHelpButton);
    addButton->setDefault(true);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("微信名"), m_name);
    layOutDialog(this, fields, {addButton, renameButton, deleteButton, helpButton}, m_list.view());

    connect(addButton, &QPushButton::clicked, this, &CADDWeiXin::add);
    connect(renameButton, &QPushButton::clicked, this, &CADDWeiXin::rename);
    connect(deleteButton, &QPushButton::clicked, this, &CADDWeiXin::remove);
    connect(helpButton, &QPushButton::clicked, this,
            [] { Prompter::current().inform(QStringLiteral("使用帮助"), kHelp); });
}

// A name over the limit is not stored in a shortened form: the method stops there, and the user
// has to enter a shorter one.
void CADDWeiXin::add()
{
    if (NameRules::entered(m_name->text()).isEmpty()) {
        prompt(QStringLiteral("请填写要添加的微信名称"));
        return;
    }
    const LengthGuard::Reading typed = m_nameLength->read(QStringLiteral("不要超过字节上限"));
    if (typed.wasCut)
        return;
    const QString name = NameRules::entered(typed.text);
    if (const auto refusal = WeiXinRules::refuseName(m_data.arrWeiXin, name)) {
        prompt(*refusal);
        return;
    }
    // The new account's row arrives with its change message; success says nothing more.
    CShuJuKu db;
    if (reportOutcome(db.AddWeiXin(name), QString(), QStringLiteral("添加失败"), WeiXinRules::nameRefusals()))
        m_name->clear();
}

// Unlike add(), this does not test wasCut, so the text the length guard returns is used even if it
// was cut.
void CADDWeiXin::rename()
{
    if (NameRules::entered(m_name->text()).isEmpty()) {
        prompt(QStringLiteral("请填写要更改为的内容"));
        return;
    }
    const std::optional<CGuiShuWeiXin> old = m_list.selected();
    if (!old) {
        prompt(QStringLiteral("请选中需要更改的微信"));
        return;
    }
    // Working on a copy keeps the account's id and leaves the old record intact, as the update
    // takes both.
    CGuiShuWeiXin now = *old;
    now.WeiXin = NameRules::entered(m_nameLength->read().text);
    if (const auto refusal = WeiXinRules::refuseName(m_data.arrWeiXin, now.WeiXin)) {
        prompt(*refusal);
        return;
    }
    CShuJuKu db;
    if (reportOutcome(db.UpdateWeiXin(*old, now), QStringLiteral("修改成功"),
                      QStringLiteral("修改微信出错请联系管理员"), WeiXinRules::nameRefusals()))
        m_name->clear();
}

void CADDWeiXin::remove()
{
    // Judges by the local copy of the buyers; deletingRefusals provides the texts if the database
    // refuses instead.
    const auto refuse = [this](const CGuiShuWeiXin& account) {
        return WeiXinRules::refuseDeleting(m_data.arrYuTang, account);
    };
    if (deleteAfterAsking(m_list.selected(), QStringLiteral("请选中需要删除的微信"), refuse, &CShuJuKu::DeleteWeiXin,
                          QStringLiteral("删除微信出错请联系管理员"), WeiXinRules::deletingRefusals()))
        m_name->clear();
}

// Only the kind and position are passed on, since the list already refers to the collection.
void CADDWeiXin::followed(const Change<CGuiShuWeiXin>& change, qsizetype at)
{
    m_list.followed(change.kind, at);
}
