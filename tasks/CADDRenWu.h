#pragma once

#include "store/ChangeMessages.h"
#include "store/MessageForwarder.h"
#include "store/Records.h"
#include "tasks/BuyerTextIndex.h"

#include <QDialog>
#include <optional>

class IdChoice;
class LoadHandOver;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QStackedWidget;
class ReportView;
class RowTableModel;
class SuggestionModel;

// A task dialog's copies, filled by the loader before the dialog exists. Two dialogs keep
// copies of their own: the main window's and the task assistant's.
struct RenWuDialogData {
    YuTangList arrYuTang;
    DianPuList arrDianPu;
    HuoHaoList arrHuoHao;
    GuanJianZiList arrGuanJianZi;
    RenWuLists arrRenWu;

    // Registers the copies under the dialog's place in the forwarding order.
    void registerWith(LoadHandOver& handOver, Receiver window);
};

// Task dialog ("添加任务"): records that a buyer ordered an item of a shop through a keyword
// on a day, and changes and deletes such tasks. Typing a WangWang or WeChat number suggests
// buyers; the list below shows the entered buyer's tasks in the chosen shop, newest first.
// Modeless; the close box and Escape hide it, and it keeps its state while hidden.
class CADDRenWu : public QDialog, public ChangeReceiver {
    Q_OBJECT

public:
    // The controls, by the ids they carry as object names.
    enum ControlId : int {
        kSuggestionList = 1000,
        kShopBox = 1001,
        kAddButton = 1002,
        kWangWangEdit = 1007,
        kKeywordBox = 1011,
        kPrincipalEdit = 1015,
        kCommissionEdit = 1016,
        kItemBox = 1030,
        kWeiXinEdit = 1031,
        kChangeButton = 1034,
        kTypeBox = 1035,
        kDayEdit = 1036,
        kTaskList = 1038,
        kDeleteButton = 1064
    };

    CADDRenWu(RenWuDialogData& data, QWidget* parent);

protected:
    void onYuTangAdded(const CYuTang& buyer) override;
    void onYuTangUpdated(const CYuTang& old, const CYuTang& now) override;
    void onYuTangDeleted(const CYuTang& buyer) override;
    void onDianPuAdded(const CDianPu& shop) override;
    void onDianPuUpdated(const CDianPu& old, const QString& newName) override;
    void onDianPuDeleted(const CDianPu& shop) override;
    void onHuoHaoAdded(const CHuoHao& item) override;
    void onHuoHaoUpdated(const CHuoHao& old, const CHuoHao& now) override;
    void onHuoHaoDeleted(const CHuoHao& item) override;
    void onGuanJianZiAdded(const CGuanJianZi& keyword) override;
    void onGuanJianZiUpdated(const CGuanJianZi& old, const QString& newKeyword) override;
    void onGuanJianZiDeleted(const CGuanJianZi& keyword) override;
    void onRenWuAdded(const CRenWu& task) override;
    void onRenWuUpdated(const CRenWu& old, const CRenWu& now) override;
    void onRenWuDeleted(const CRenWu& task) override;

private:
    void lookUpBuyer();
    void showSuggestions(bool shown);
    void chooseSuggestion();

    void shopChosen();
    void fillItems();
    void fillKeywords();
    void fillTaskList();
    void loadTask();

    void add();
    void change();
    void remove();

    // The chosen shop's position in the copy and its task collection, when it has one.
    std::optional<qsizetype> chosenShopPosition() const;
    const RenWuList* chosenShopTasks() const;
    // The buyer whose tasks the list shows: the last one with the typed WangWang.
    std::optional<CYuTang> enteredBuyer() const;
    // The number of the task in the first selected row of the task list.
    std::optional<qint32> selectedTaskNumber() const;
    QStringList taskCells(const CRenWu& task, const CYuTang& buyer) const;
    // The form's type, day and amounts on a task.
    void takeForm(CRenWu& task) const;

    RenWuDialogData& m_data;
    BuyerTextIndex m_buyerTexts;
    QLineEdit* m_wangWang;
    QLineEdit* m_weiXin;
    QComboBox* m_shopBox;
    IdChoice* m_shops;
    QComboBox* m_itemBox;
    IdChoice* m_items;
    QComboBox* m_typeBox;
    QComboBox* m_keywordBox;
    IdChoice* m_keywords;
    QLineEdit* m_principal;
    QLineEdit* m_commission;
    QDateEdit* m_day;
    QStackedWidget* m_coverable; // the four controls the suggestions lie over, or the suggestions
    QWidget* m_covered;
    SuggestionModel* m_suggestionRows;
    ReportView* m_suggestions;
    RowTableModel* m_taskRows;
    ReportView* m_tasks;
};
