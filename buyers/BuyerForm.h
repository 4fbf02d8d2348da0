#pragma once

#include "buyers/BuyerEntry.h"
#include "store/ChangeMessages.h"
#include "store/Records.h"

#include <QMap>
#include <QWidget>
#include <optional>

class IdChoice;
class QComboBox;
class QFormLayout;
class QLineEdit;

// The fields of one buyer, shared by the add-buyer dialog and the buyer pool page's panel:
// the texts, the credit, safety and gender lists, the owner list, and the quick import of
// a delivery line. Over-long text is cut with "不要超过字节" as it is typed.
class BuyerForm : public QWidget {
    Q_OBJECT

public:
    // Each field's control has the field's number (BuyerField) as its id.
    enum ControlId : int {
        kWangWangEdit = int(BuyerField::WangWang),
        kWeiXinEdit = int(BuyerField::WeiXin),
        kCreditBox = int(BuyerField::XinYu),
        kOwnerBox = int(BuyerField::Owner),
        kSafetyBox = int(BuyerField::AnQuan),
        kGenderBox = int(BuyerField::XingBie),
        kNameEdit = int(BuyerField::XingMing),
        kProvinceEdit = int(BuyerField::Sheng),
        kDistrictEdit = int(BuyerField::Qu),
        kCityEdit = int(BuyerField::Shi),
        kAgeEdit = int(BuyerField::NianLing),
        kPhoneEdit = int(BuyerField::ShouJi),
        kImportEdit = 1020,
        kRemarkEdit = int(BuyerField::BeiZhu),
        kStreetEdit = int(BuyerField::XiangXi),
    };

    static const QString kFormatLine;

    // The import button carries importButtonId; a split failure is told with splitMessage.
    BuyerForm(int importButtonId, QString splitMessage, QWidget* parent);

    // The buyer the form describes, for an action. Over-long texts are cut, shown cut and
    // warned about in the order of the insert's checks; an age that is not a whole number
    // is refused (said, and the box gets the focus). The owner is the chosen account, or
    // none when no account is chosen.
    std::optional<CYuTang> read();
    // Stores the buyer the form describes as a new one, unless its WangWang is blank or it
    // or the WeChat number is already a WangWang of buyers: the blank refusal, read(), the
    // duplicate refusal, the insert and its failure text. True when the buyer was stored; the form keeps its entry
    // otherwise.
    bool enterNew(const YuTangList& buyers);

    // Empties the texts, the age (0) and the import line, chooses the first owner, safety 5
    // and gender "未知"; the credit keeps its entry.
    void clear();
    // Shows a buyer's fields and empties the import line.
    void show(const CYuTang& buyer);
    void chooseCredit(int index);
    void setWangWangEditable(bool editable);
    QString wangWang() const;
    QString weiXin() const;
    bool hasOwner() const;

    // The owner list, in the order of the account copy.
    void fillOwners(const WeiXinList& accounts);
    // The owner list follows a change of the account copy (at: where it changed, or -1).
    void followOwners(const Change<CGuiShuWeiXin>& change, qsizetype at);

private:
    // The control of a field: an edit for a text, else its list or the age's edit.
    QWidget* makeControl(const BuyerFields::Description& field);
    void addRows(QFormLayout* rows, BuyerFields::Section section);
    void importLine();
    void cutWhileTyping(QLineEdit* edit, int longestKept, int cutTo);
    BuyerEntry::Texts texts() const;
    void showTexts(const BuyerEntry::Texts& texts);

    QString m_splitMessage;
    QMap<BuyerField, QLineEdit*> m_edits; // of the text fields
    QComboBox* m_credit = nullptr;
    QComboBox* m_ownerBox = nullptr;
    IdChoice* m_owner = nullptr;
    QComboBox* m_safety = nullptr;
    QComboBox* m_gender = nullptr;
    QLineEdit* m_age = nullptr;
    QLineEdit* m_import = nullptr;
};
