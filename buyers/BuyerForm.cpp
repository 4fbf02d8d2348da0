/*
 * Builds the input fields of one buyer and moves data between them and a buyer record. Text goes
 * out through texts() and comes back through showTexts(), while read() adds the age, the list
 * indexes and the owner to make the record. enterNew() puts its checks around read() and then
 * writes to the database. Each limited box also watches its own textChanged signal, so text set by
 * the import or by show() passes the same length rule as typed text. The owner list has to be
 * filled from outside before an account can be chosen.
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

constexpr int kNewSafety = 5;
constexpr int kUnknownGender = 2;

QComboBox* listOf(const QStringList& entries, int id, QWidget* parent)
{
    auto* box = withId(new QComboBox(parent), id);
    box->addItems(entries);
    return box;
}

} // namespace

// The sample has the three commas the import asks for: after the name, after the phone and after
// the address.
const QString BuyerForm::kFormatLine =
    QStringLiteral("收货地址格式：李四，15888888888，广东省 广州市 番禺区 岭南大道321号 ，330006  ");

BuyerForm::BuyerForm(int importButtonId, QString splitMessage, QWidget* parent)
    : QWidget(parent)
    , m_splitMessage(std::move(splitMessage))
    , m_wangWang(withId(new QLineEdit(this), kWangWangEdit))
    , m_weiXin(withId(new QLineEdit(this), kWeiXinEdit))
    , m_credit(listOf(BuyerCodes::creditNames(), kCreditBox, this))
    , m_ownerBox(withId(new QComboBox(this), kOwnerBox))
    , m_owner(new IdChoice(m_ownerBox, IdChoice::WhenLastRemoved::ChooseFirst))
    , m_safety(listOf(BuyerCodes::safetyTexts(), kSafetyBox, this))
    , m_name(withId(new QLineEdit(this), kNameEdit))
    , m_gender(listOf(BuyerCodes::genderTexts(), kGenderBox, this))
    , m_age(withId(new QLineEdit(QStringLiteral("0"), this), kAgeEdit))
    , m_phone(withId(new QLineEdit(this), kPhoneEdit))
    , m_province(withId(new QLineEdit(this), kProvinceEdit))
    , m_city(withId(new QLineEdit(this), kCityEdit))
    , m_district(withId(new QLineEdit(this), kDistrictEdit))
    , m_street(withId(new QLineEdit(this), kStreetEdit))
    , m_import(withId(new QLineEdit(this), kImportEdit))
    , m_remark(withId(new QLineEdit(this), kRemarkEdit))
{
    auto* importButton = withId(new QPushButton(QStringLiteral("导入"), this), importButtonId);
    // Inside a dialog a push button is auto-default, and Enter in a text box could then press the
    // import.
    importButton->setAutoDefault(false);
    connect(importButton, &QPushButton::clicked, this, &BuyerForm::importLine);

    const std::pair<QLineEdit*, QString BuyerEntry::Texts::*> limited[] = {
        {m_wangWang, &BuyerEntry::Texts::WangWang}, {m_weiXin, &BuyerEntry::Texts::WeiXin},
        {m_name, &BuyerEntry::Texts::XingMing},     {m_phone, &BuyerEntry::Texts::ShouJi},
        {m_province, &BuyerEntry::Texts::Sheng},    {m_city, &BuyerEntry::Texts::Shi},
        {m_district, &BuyerEntry::Texts::Qu},       {m_street, &BuyerEntry::Texts::XiangXi},
        {m_remark, &BuyerEntry::Texts::BeiZhu},
    };
    // Boxes and limits are matched by member pointer, so the two tables may stand in different
    // orders. A box whose field has no entry in limits() gets no cutting.
    for (const auto& [edit, field] : limited) {
        for (const BuyerEntry::Limit& limit : BuyerEntry::limits()) {
            if (limit.text == field)
                cutWhileTyping(edit, limit.longestKept, limit.cutTo);
        }
    }

    auto* identity = new QFormLayout;
    identity->addRow(QStringLiteral("旺旺名"), m_wangWang);
    identity->addRow(QStringLiteral("微信号"), m_weiXin);
    identity->addRow(QStringLiteral("信誉"), m_credit);
    identity->addRow(QStringLiteral("归属微信"), m_ownerBox);
    identity->addRow(QStringLiteral("安全等级"), m_safety);

    auto* personal = new QGroupBox(QStringLiteral("个人信息"), this);
    auto* details = new QFormLayout(personal);
    details->addRow(QStringLiteral("姓名"), m_name);
    details->addRow(QStringLiteral("性别"), m_gender);
    details->addRow(QStringLiteral("年龄"), m_age);
    details->addRow(QStringLiteral("手机号"), m_phone);
    details->addRow(QStringLiteral("省"), m_province);
    details->addRow(QStringLiteral("市"), m_city);
    details->addRow(QStringLiteral("区/县"), m_district);
    details->addRow(QStringLiteral("详细地址"), m_street);
    auto* importRow = new QHBoxLayout;
    importRow->addWidget(m_import, 1);
    importRow->addWidget(importButton);
    details->addRow(QStringLiteral("快速导入："), importRow);
    auto* format = new QLabel(kFormatLine, personal);
    format->setWordWrap(true);
    details->addRow(format);

    auto* remark = new QFormLayout;
    remark->addRow(QStringLiteral("备注信息"), m_remark);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(identity);
    layout->addWidget(personal);
    layout->addLayout(remark);

    // clear() leaves the credit alone, so its starting entry is chosen here. The owner list is
    // still empty at this point, and clear() therefore chooses no owner.
    chooseCredit(1);
    clear();
}

void BuyerForm::cutWhileTyping(QLineEdit* edit, int longestKept, int cutTo)
{
    const LengthRule rule{longestKept, cutTo, QStringLiteral("不要超过字节")};
    // The rule is captured by value because the local one is gone when the signal arrives.
    connect(edit, &QLineEdit::textChanged, this, [edit, rule](const QString& text) {
        if (!rule.exceeds(text))
            return;
        // setText sends textChanged again. That inner call finds a text within the limit and
        // returns, so one over-long text gives one warning, and the box already shows the cut text
        // when the message appears.
        edit->setText(rule.cut(text));
        prompt(rule.warning);
    });
}

// The values are matched to the members of Texts by position. All of them are QString, so a
// swapped pair would compile and put, say, the city into the district.
BuyerEntry::Texts BuyerForm::texts() const
{
    return {m_wangWang->text(), m_weiXin->text(),   m_name->text(),   m_phone->text(), m_province->text(),
            m_city->text(),     m_district->text(), m_street->text(), m_remark->text()};
}

void BuyerForm::showTexts(const BuyerEntry::Texts& texts)
{
    m_wangWang->setText(texts.WangWang);
    m_weiXin->setText(texts.WeiXin);
    m_name->setText(texts.XingMing);
    m_phone->setText(texts.ShouJi);
    m_province->setText(texts.Sheng);
    m_city->setText(texts.Shi);
    m_district->setText(texts.Qu);
    m_street->setText(texts.XiangXi);
    m_remark->setText(texts.BeiZhu);
}

// The age is checked before anything is cut, so a refused age leaves the other boxes as they were.
// The cutting works on a copy of the texts, which goes back into the boxes only when something was
// shortened.
std::optional<CYuTang> BuyerForm::read()
{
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
    // The texts written back are already within their limits, so the watchers on the boxes do not
    // warn a second time.
    if (!warnings.isEmpty())
        showTexts(typed);
    // An entry's index is its code, so the lists must keep the order of BuyerCodes. The order here
    // follows Codes: safety, credit, gender, age.
    const BuyerEntry::Codes codes{m_safety->currentIndex(), m_credit->currentIndex(), m_gender->currentIndex(), *age};
    return BuyerEntry::buyerRecord(typed, codes, m_owner->chosenId().value_or(BuyerCodes::kNoOwner));
}

// The blank test comes first, so an entry without a name is refused before its age is looked at or
// a text is cut.
bool BuyerForm::enterNew(const YuTangList& buyers)
{
    if (BuyerEntry::isBlankWangWang(m_wangWang->text())) {
        prompt(BuyerEntry::kNoWangWangMessage);
        m_wangWang->setFocus();
        return false;
    }
    const std::optional<CYuTang> buyer = read();
    if (!buyer)
        return false;
    // Compares the texts as read() returned them, after cutting, because those are the ones that
    // would be stored. Two long names that differ only past the cut count as the same.
    if (BuyerEntry::isDuplicate(buyers, buyer->WangWang, buyer->WeiXin)) {
        prompt(BuyerEntry::kDuplicateMessage);
        return false;
    }
    // The database object is made only after the local checks have passed. The buyers handed in
    // are a copy that can lag behind the database, so the insert can still refuse a name as taken
    // or an owner as gone, and each of these has its own message.
    CShuJuKu db;
    return reportOutcome(db.AddYuTang(*buyer), QString(), QStringLiteral("添加失败"),
                         {{CShuJuKu::kRefusedTaken, BuyerEntry::kDuplicateMessage},
                          {CShuJuKu::kRefusedGone, BuyerEntry::kOwnerGoneMessage}});
}

// The credit stays so that several buyers of the same level can be entered in a row.
void BuyerForm::clear()
{
    showTexts({});
    m_import->clear();
    m_age->setText(QStringLiteral("0"));
    // Without accounts there is no first entry to choose.
    if (m_ownerBox->count() > 0)
        m_ownerBox->setCurrentIndex(0);
    m_safety->setCurrentIndex(kNewSafety);
    m_gender->setCurrentIndex(kUnknownGender);
}

// The texts pass the length watchers like typed ones, so a stored text over its limit is cut in
// the box and warned about.
void BuyerForm::show(const CYuTang& buyer)
{
    showTexts({buyer.WangWang, buyer.WeiXin, buyer.XingMing, buyer.ShouJi, buyer.Sheng, buyer.Shi, buyer.Qu,
               buyer.XiangXi, buyer.BeiZhu});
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

// A disabled box still gives its text, so read() returns the WangWang while it is locked.
void BuyerForm::setWangWangEditable(bool editable)
{
    m_wangWang->setEnabled(editable);
}

QString BuyerForm::wangWang() const
{
    return m_wangWang->text();
}

QString BuyerForm::weiXin() const
{
    return m_weiXin->text();
}

// False is the case in which read() fills in kNoOwner, so an action that needs an owner has to ask
// here first.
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

// A line whose split fails at the city still fills the name, the phone and the province; the city,
// district and street boxes keep their old text. A malformed line changes no box.
void BuyerForm::importLine()
{
    const AddressImport::Result result = AddressImport::importLine(m_import->text());
    // The pairs hold references into result, which therefore has to stay alive until the loop is
    // done.
    const std::pair<QLineEdit*, const std::optional<QString>&> filled[] = {
        {m_name, result.XingMing}, {m_phone, result.ShouJi}, {m_province, result.Sheng},
        {m_city, result.Shi},      {m_district, result.Qu},  {m_street, result.XiangXi},
    };
    // Unset and empty differ: an unset field leaves its box alone, while a set but empty one
    // clears it. An over-long part is cut and warned about as soon as it is set, before the next
    // box is filled.
    for (const auto& [edit, text] : filled) {
        if (text)
            edit->setText(*text);
    }
    // Told last, so that the user already sees which parts were taken over and which are left to
    // type.
    if (result.message == AddressImport::Message::Format)
        prompt(AddressImport::kFormatMessage);
    else if (result.message == AddressImport::Message::Split)
        prompt(m_splitMessage);
}
