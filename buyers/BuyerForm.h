#pragma once

#include "buyers/BuyerEntry.h"
#include "store/ChangeMessages.h"
#include "store/Records.h"

#include <QWidget>
#include <optional>

class IdChoice;
class QComboBox;
class QLineEdit;

// The fields of one buyer, shared by the add-buyer dialog and the buyer pool page's panel:
// the texts, the credit, safety and gender lists, the owner list, and the quick import of
// a delivery line. Over-long text is cut with "不要超过字节" as it is typed.
class BuyerForm : public QWidget {
    Q_OBJECT

public:
    enum ControlId : int {
        kWangWangEdit = 1007,
        kWeiXinEdit = 1008,
        kCreditBox = 1009,
        kOwnerBox = 1010,
        kSafetyBox = 1011,
        kGenderBox = 1012,
        kNameEdit = 1013,
        kProvinceEdit = 1014,
        kDistrictEdit = 1016,
        kCityEdit = 1017,
        kAgeEdit = 1018,
        kPhoneEdit = 1019,
        kImportEdit = 1020,
        kRemarkEdit = 1021,
        kStreetEdit = 1030,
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
    void importLine();
    void cutWhileTyping(QLineEdit* edit, int longestKept, int cutTo);
    BuyerEntry::Texts texts() const;
    void showTexts(const BuyerEntry::Texts& texts);

    QString m_splitMessage;
    QLineEdit* m_wangWang;
    QLineEdit* m_weiXin;
    QComboBox* m_credit;
    QComboBox* m_ownerBox;
    IdChoice* m_owner;
    QComboBox* m_safety;
    QLineEdit* m_name;
    QComboBox* m_gender;
    QLineEdit* m_age;
    QLineEdit* m_phone;
    QLineEdit* m_province;
    QLineEdit* m_city;
    QLineEdit* m_district;
    QLineEdit* m_street;
    QLineEdit* m_import;
    QLineEdit* m_remark;
};
