/*
 * Runs the dialog that adds phrases and adds or deletes the groups they belong to. Input is first
 * checked against the group and phrase copies in m_data, then sent to the store through CShuJuKu,
 * and reportOutcome handles the result. The group box is not edited after a store call; it is
 * refilled when a group change reaches followed. The group button serves both group actions, and
 * its caption decides which one runs.
 */
#include "tasks/CADDDuanYu.h"

#include "platform/Prompter.h"
#include "store/CShuJuKu.h"
#include "store/NameRules.h"
#include "store/RecordLookup.h"
#include "tasks/PhraseRules.h"
#include "widgets/ControlId.h"
#include "widgets/LengthGuard.h"
#include "widgets/Outcome.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// These captions are also the button's state: groupAction compares the text with kAddGroup, so a
// caption set to anything else would lead to deletion.
const QString kAddGroup = QStringLiteral("添加分组");
const QString kDeleteGroup = QStringLiteral("删除分组");

} // namespace

CADDDuanYu::CADDDuanYu(DuanYuDialogData& data, QWidget* parent)
    : QDialog(parent)
    , CopyKeeper(data.copies())
    , m_data(data)
    , m_phrase(withId(new QPlainTextEdit(this), kPhraseEdit))
    , m_groupBox(withId(new QComboBox(this), kGroupBox))
    , m_groupButton(withId(new QPushButton(kAddGroup, this), kGroupButton))
    , m_phraseLength(new LengthGuard(m_phrase, PhraseRules::phraseLength()))
    , m_groupLength(new LengthGuard(m_groupBox, PhraseRules::groupLength()))
{
    setWindowTitle(QStringLiteral("快捷短语"));
    m_groupBox->setEditable(true);
    // A name typed into the box becomes a group only through the group button.
    m_groupBox->setInsertPolicy(QComboBox::NoInsert);
    // A new group's name often begins like an existing one ("vip" beside "vip客户"): what is
    // typed is taken as typed, never completed into an existing name.
    m_groupBox->setCompleter(nullptr);
    m_groupBox->setMinimumContentsLength(12);
    auto* addButton = withId(new QPushButton(QStringLiteral("添加短语"), this), kAddButton);
    auto* cancelButton = withId(new QPushButton(QStringLiteral("取消"), this), kCancelButton);
    addButton->setDefault(true);
    // An auto-default button becomes the default when it gains focus, and Enter would then press
    // it instead of adding the phrase.
    m_groupButton->setAutoDefault(false);
    cancelButton->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_phrase, 0, 0, 1, 4);
    layout->addWidget(new QLabel(QStringLiteral("限制800字节以内"), this), 1, 0, 1, 4);
    layout->addWidget(new QLabel(QStringLiteral("选择分组"), this), 2, 0);
    layout->addWidget(m_groupBox, 2, 1);
    layout->addWidget(m_groupButton, 2, 2);
    layout->addWidget(addButton, 3, 2);
    layout->addWidget(cancelButton, 3, 3);

    // Both signals come from the user's actions, not from setting the box in code, so fillGroups
    // has to set the caption itself. Typing "vip" offers adding; picking "vip客户" from the list
    // offers deleting.
    connect(m_groupBox->lineEdit(), &QLineEdit::textEdited, this, [this] { m_groupButton->setText(kAddGroup); });
    connect(m_groupBox, &QComboBox::activated, this, [this] { m_groupButton->setText(kDeleteGroup); });
    connect(m_groupButton, &QPushButton::clicked, this, &CADDDuanYu::groupAction);
    connect(addButton, &QPushButton::clicked, this, &CADDDuanYu::addPhrase);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    fillGroups();
}

void CADDDuanYu::fillGroups()
{
    // Clearing also drops whatever was typed in the box. Afterwards the first group is selected,
    // which is why the caption offers deletion unless there are no groups.
    m_groupBox->clear();
    for (const CFenZu& group : std::as_const(m_data.arrFenZu))
        m_groupBox->addItem(group.FenZu);
    m_groupButton->setText(m_data.arrFenZu.isEmpty() ? kAddGroup : kDeleteGroup);
    m_groupBox->setCurrentIndex(m_groupBox->count() > 0 ? 0 : -1);
}

QString CADDDuanYu::typedGroup() const
{
    // Group actions and addPhrase both read the box through here, so they look up the same form of
    // the name.
    return NameRules::entered(m_groupBox->currentText());
}

std::optional<CFenZu> CADDDuanYu::groupNamed(const QString& name) const
{
    return firstMatching(m_data.arrFenZu, [&name](const CFenZu& group) { return NameRules::same(group.FenZu, name); });
}

void CADDDuanYu::groupAction()
{
    const QString name = typedGroup();
    if (m_groupButton->text() == kAddGroup)
        addGroup(name);
    else
        deleteGroup(name);
}

void CADDDuanYu::addGroup(const QString& name)
{
    if (name.isEmpty())
        return;
    if (const auto refusal = PhraseRules::refuseGroupName(m_data.arrFenZu, name)) {
        prompt(*refusal);
        return;
    }
    // A name the length guard had to cut is not added at all, whereas addPhrase goes on with the
    // text the guard returns.
    if (m_groupLength->read().wasCut)
        return;
    // The new group reaches the box through its change message; success says nothing more.
    CShuJuKu db;
    reportOutcome(db.AddFenZu(name), QString(), QStringLiteral("添加失败"), PhraseRules::groupNameRefusals());
}

void CADDDuanYu::deleteGroup(const QString& name)
{
    // This is a copy of the record, so it stays valid even if the group list changes while the
    // confirmation is open.
    const std::optional<CFenZu> group = groupNamed(name);
    if (!group)
        return;
    if (!Prompter::confirmDeletion())
        return;
    // Checked after the confirmation, against the phrases as they stand at that moment.
    if (const auto refusal = PhraseRules::refuseDeletingGroup(m_data.arrDuanYu, *group)) {
        prompt(*refusal);
        return;
    }
    CShuJuKu db;
    reportOutcome(db.DeleteFenZu(*group), QStringLiteral("分组删除成功"), QStringLiteral("分组删除失败"),
                  PhraseRules::deletingGroupRefusals());
}

void CADDDuanYu::addPhrase()
{
    if (m_phrase->toPlainText().isEmpty())
        return;
    // The guard's text, not the raw text of the edit, is both checked and stored.
    const QString text = m_phraseLength->read().text;
    const std::optional<CFenZu> group = groupNamed(typedGroup());
    if (!group) {
        prompt(QStringLiteral("请先添加,或者选择需要分类的 分组"));
        return;
    }
    if (const auto refusal = PhraseRules::refusePhrase(m_data.arrDuanYu, group->FenZuId, text)) {
        prompt(*refusal);
        return;
    }
    CDuanYu phrase;
    // The phrase is tied to its group by id; the typed name serves just to find the group.
    phrase.FenZuId = group->FenZuId;
    phrase.DuanYu = text;
    CShuJuKu db;
    // The edit is cleared on success alone, so after a failure the text is still there to correct
    // or retry. The dialog stays open for the next phrase.
    if (reportOutcome(db.AddDuanYu(phrase), QStringLiteral("添加成功"), QStringLiteral("添加失败"),
                      PhraseRules::phraseRefusals()))
        m_phrase->clear();
}

void CADDDuanYu::followed(const Change<CFenZu>&, qsizetype)
{
    // The whole box is refilled whatever the change was, so neither the change nor its position is
    // needed.
    fillGroups();
}
