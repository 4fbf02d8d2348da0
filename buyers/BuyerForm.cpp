/*
 * Builds the controls of one buyer from the BuyerFields table and moves data between them and a
 * record. The edits of the text fields sit in m_edits by field, so reading, showing and clearing
 * loop over BuyerFields::texts(); the lists and the age have members of their own. A new buyer
 * goes from enterNew through read() and the duplicate check to the database. Text set by code
 * passes the same length rule as typed text, because the rule hangs on each edit's textChanged
 * signal. The owner list starts empty, and the window that uses the form has to call fillOwners.
 */
#include "buyers/BuyerForm.h"

#include "buyers/AddressImport.h"
#include "platform/Prompter.h"
#include "store/BuyerCodes.h"
#include "store/CShuJuKu.h"
#include "widgets/ChoiceEntries.h"
#include "widgets/ControlId.h"
#include "widgets/IdChoice.h"
#include "widgets/LengthRule.h"
#include "widgets/Outcome.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Both are entry indexes, and read() takes the index as the code to store. The gender matches the
// default in BuyerEntry::Codes; the safety level does not, as that default is 0.
constexpr int kNewSafety = 5;
constexpr int kUnknownGender = 2;

QComboBox* listOf(const QStringList& entries, int id, QWidget* parent)
{
    auto* box = withId(new QComboBox(parent), id);
    box->addItems(entries);
    return box;
}

} // namespace

// Only shown as a sample and never parsed. Its full-width commas are accepted by the import, which
// turns them into ASCII ones first.
const QString BuyerForm::kFormatLine =
    QStringLiteral("收货地址格式：李四，15888888888，广东省 广州市 番禺区 岭南大道321号 ，330006  ");

BuyerForm::BuyerForm(int importButtonId, QString splitMessage, QWidget* parent)
    : QWidget(parent)
    , m_splitMessage(std::move(splitMessage))
{
    // The controls are made in the order of the form, the order Tab goes through them.
    auto* identity = new QFormLayout;
    // The three addRows calls together must cover every section: a text field whose row is not
    // made has no entry in m_edits, and texts() and showTexts() use that entry without a check.
    addRows(identity, BuyerFields::Section::Identity);
    auto* personal = new QGroupBox(QStringLiteral("个人信息"), this);
    auto* details = new QFormLayout(personal);
    addRows(details, BuyerFields::Section::Personal);
    m_import = withId(new QLineEdit(this), kImportEdit);
    auto* remark = new QFormLayout;
    addRows(remark, BuyerFields::Section::Remark);

    auto* importButton = withId(new QPushButton(QStringLiteral("导入"), this), importButtonId);
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter in an edit could
    // then start the import.
    importButton->setAutoDefault(false);
    connect(importButton, &QPushButton::clicked, this, &BuyerForm::importLine);
    auto* importRow = new QHBoxLayout;
    importRow->addWidget(m_import, 1);
    importRow->addWidget(importButton);
    details->addRow(QStringLiteral("快速导入："), importRow);
    auto* format = new QLabel(kFormatLine, personal);
    format->setWordWrap(true);
    details->addRow(format);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(identity);
    layout->addWidget(personal);
    layout->addLayout(remark);

    // clear() leaves the credit alone, so its starting entry is chosen here. Both calls use the
    // controls and have to come after all of them are made.
    chooseCredit(1);
    clear();
}

void BuyerForm::addRows(QFormLayout* rows, BuyerFields::Section section)
{
    for (const BuyerFields::Description& field : BuyerFields::all()) {
        if (field.section == section)
            rows->addRow(field.label, makeControl(field));
    }
}

QWidget* BuyerForm::makeControl(const BuyerFields::Description& field)
{
    const int id = int(field.field);
    switch (field.field) {
    case BuyerField::XinYu:
        return m_credit = listOf(BuyerCodes::creditNames(), id, this);
    case BuyerField::Owner:
        m_ownerBox = withId(new QComboBox(this), id);
        m_owner = new IdChoice(m_ownerBox, IdChoice::WhenLastRemoved::ChooseFirst);
        return m_ownerBox;
    case BuyerField::AnQuan:
        return m_safety = listOf(BuyerCodes::safetyTexts(), id, this);
    case BuyerField::XingBie:
        return m_gender = listOf(BuyerCodes::genderTexts(), id, this);
    case BuyerField::NianLing:
        return m_age = withId(new QLineEdit(QStringLiteral("0"), this), id);
    default:
        break;
    }
    // The remaining fields are texts. Each gets the limit that BuyerEntry applies again in read(),
    // so typing and storing agree on the length.
    auto* edit = withId(new QLineEdit(this), id);
    for (const BuyerEntry::Limit& limit : BuyerEntry::limits()) {
        if (limit.field == field.field)
            cutWhileTyping(edit, limit.longestKept, limit.cutTo);
    }
    m_edits.insert(field.field, edit);
    return edit;
}

void BuyerForm::cutWhileTyping(QLineEdit* edit, int longestKept, int cutTo)
{
    const LengthRule rule{longestKept, cutTo, QStringLiteral("不要超过字节")};
    // textChanged also fires for setText, so an imported line is cut as well. The rule is captured
    // by value because the lambda outlives this call.
    connect(edit, &QLineEdit::textChanged, this, [edit, rule](const QString& text) {
        if (!rule.exceeds(text))
            return;
        // This setText runs the lambda a second time, nested. That run must find the text short
        // enough and return, which holds because cutTo is one below longestKept; the warning then
        // appears once, with the cut text already in the edit.
        edit->setText(rule.cut(text));
        prompt(rule.warning);
    });
}

BuyerEntry::Texts BuyerForm::texts() const
{
    BuyerEntry::Texts typed;
    for (BuyerField field : BuyerFields::texts())
        typed.insert(field, m_edits[field]->text());
    return typed;
}

void BuyerForm::showTexts(const BuyerEntry::Texts& texts)
{
    // A field missing from texts is emptied, which is how clear() empties them all with an empty
    // map.
    for (BuyerField field : BuyerFields::texts())
        m_edits[field]->setText(texts.value(field));
}

std::optional<CYuTang> BuyerForm::read()
{
    // The age is tested before anything is cut, so a refusal leaves the other fields as they were
    // typed.
    const std::optional<qint32> age = BuyerEntry::parseAge(m_age->text());
    if (!age) {
        prompt(BuyerEntry::kAgeMessage);
        m_age->setFocus();
        return std::nullopt;
    }
    BuyerEntry::Texts typed = texts();
    const QStringList warnings = BuyerEntry::cutOverLong(typed);
    for (const QString& warning : warnings)
        prompt(warning);
    if (!warnings.isEmpty())
        showTexts(typed);
    // The entry index is the stored code, so the lists must keep their entries in the order of the
    // codes.
    const BuyerEntry::Codes codes{.AnQuan = m_safety->currentIndex(),
                                  .XinYu = m_credit->currentIndex(),
                                  .XingBie = m_gender->currentIndex(),
                                  .NianLing = *age};
    return BuyerEntry::buyerRecord(typed, codes, m_owner->chosenId().value_or(BuyerCodes::kNoOwner));
}

bool BuyerForm::enterNew(const YuTangList& buyers)
{
    // Tested on the raw text before read(), so that a blank name brings no warnings about the age
    // or about lengths.
    if (BuyerEntry::isBlankWangWang(wangWang())) {
        prompt(BuyerEntry::kNoWangWangMessage);
        m_edits[BuyerField::WangWang]->setFocus();
        return false;
    }
    const std::optional<CYuTang> buyer = read();
    if (!buyer)
        return false;
    // Compares the texts as read() cut them, since those are what would be stored. A long name can
    // therefore become a duplicate only through its cut.
    if (BuyerEntry::isDuplicate(buyers, buyer->WangWang, buyer->WeiXin)) {
        prompt(BuyerEntry::kDuplicateMessage);
        return false;
    }
    // The check above sees only the copy passed in. Another client may have stored the same name
    // or deleted the owner since, so the insert can still refuse, and each of these refusals gets
    // its own message. The form is not emptied after a success; that is left to the caller.
    CShuJuKu db;
    return reportOutcome(db.AddYuTang(*buyer), QString(), QStringLiteral("添加失败"),
                         {{CShuJuKu::kRefusedTaken, BuyerEntry::kDuplicateMessage},
                          {CShuJuKu::kRefusedGone, BuyerEntry::kOwnerGoneMessage}});
}

void BuyerForm::clear()
{
    showTexts({});
    m_import->clear();
    m_age->setText(QStringLiteral("0"));
    // The constructor calls clear() before any owners are filled in, so the list may have no entry
    // to choose.
    if (m_ownerBox->count() > 0)
        m_ownerBox->setCurrentIndex(0);
    m_safety->setCurrentIndex(kNewSafety);
    m_gender->setCurrentIndex(kUnknownGender);
}

void BuyerForm::show(const CYuTang& buyer)
{
    BuyerEntry::Texts shown;
    for (const BuyerFields::Description& d : BuyerFields::all()) {
        if (d.text)
            shown.insert(d.field, d.text->get(buyer));
    }
    // A stored text fits longestKept, which equals the record's own limit. With cutTo as the
    // limit, a text of full length would be cut just by being shown.
    showTexts(shown);
    // A value another tool stored outside a list's range leaves that list without a choice.
    m_safety->setCurrentIndex(buyer.AnQuan < m_safety->count() ? buyer.AnQuan : -1);
    m_credit->setCurrentIndex(buyer.XinYu < m_credit->count() ? buyer.XinYu : -1);
    m_gender->setCurrentIndex(buyer.XingBie < m_gender->count() ? buyer.XingBie : -1);
    m_age->setText(QString::number(buyer.NianLing));
    // The buyer's own owner, so that a change keeps it unless another one is chosen.
    m_owner->choose(buyer.WeiXinId);
    m_import->clear();
}

void BuyerForm::chooseCredit(int index)
{
    m_credit->setCurrentIndex(index);
}

void BuyerForm::setWangWangEditable(bool editable)
{
    // A disabled edit still takes part in texts(), show() and clear(), so the name is read and
    // replaced as usual.
    m_edits[BuyerField::WangWang]->setEnabled(editable);
}

QString BuyerForm::wangWang() const
{
    return m_edits[BuyerField::WangWang]->text();
}

QString BuyerForm::weiXin() const
{
    return m_edits[BuyerField::WeiXin]->text();
}

bool BuyerForm::hasOwner() const
{
    return m_owner->chosenId().has_value();
}

void BuyerForm::fillOwners(const WeiXinList& accounts)
{
    m_owner->fill(weiXinEntries(accounts));
}

void BuyerForm::followOwners(const Change<CGuiShuWeiXin>& change, qsizetype at)
{
    followWeiXin(*m_owner, change, at);
}

void BuyerForm::importLine()
{
    // For the sample address "广东省 广州市 番禺区 岭南大道321号 " the parts are 广东省, 广州市 and 番禺区, and the
    // street keeps its trailing space. What follows the third comma, the postcode, is not used.
    const AddressImport::Result result = AddressImport::importLine(m_import->text());
    // The pairs refer to the members of result and copy nothing, so result has to outlive this
    // array.
    const std::pair<BuyerField, const std::optional<QString>&> filled[] = {
        {BuyerField::XingMing, result.XingMing},
        {BuyerField::ShouJi, result.ShouJi},
        {BuyerField::Sheng, result.Sheng},
        {BuyerField::Shi, result.Shi},
        {BuyerField::Qu, result.Qu},
        {BuyerField::XiangXi, result.XiangXi},
    };
    for (const auto& [field, text] : filled) {
        // An unset part leaves its edit alone, while a set but empty one clears it. "广东省 广州市"
        // gives the province 广东省, an empty city and district, and 广州市 as the street.
        if (text)
            m_edits[field]->setText(*text);
    }
    // Prompted after the filling, so the operator already sees which parts arrived. The import
    // line stays in its edit and can be corrected and imported again.
    if (result.message == AddressImport::Message::Format)
        prompt(AddressImport::kFormatMessage);
    else if (result.message == AddressImport::Message::Split)
        prompt(m_splitMessage);
}
