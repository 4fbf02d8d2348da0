#pragma once

#include "store/CopyKeeper.h"
#include "store/Records.h"
#include "tasks/BuyerTextIndex.h"
#include "tasks/TaskHolderData.h"

#include <QDialog>
#include <functional>
#include <optional>

class CShuJuKu;
class IdChoice;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QStackedWidget;
class ReportView;
class RowTableModel;
class SuggestionModel;

// Task dialog ("添加任务"): records that a buyer ordered an item of a shop through a keyword
// on a day, and changes and deletes such tasks. Typing a WangWang or WeChat number suggests
// buyers; the list below shows the entered buyer's tasks in the chosen shop, newest first.
// Modeless; the close box and Escape hide it, and it keeps its state while hidden. Two
// dialogs keep copies of their own: the main window's and the task assistant's.
class CADDRenWu : public QDialog, public CopyKeeper {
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

    CADDRenWu(TaskHolderData& data, QWidget* parent);

protected:
    void followed(const Change<CYuTang>& change, qsizetype at) override;
    void followed(const Change<CDianPu>& change, qsizetype at) override;
    void followed(const Change<CHuoHao>& change, qsizetype at) override;
    void followed(const Change<CGuanJianZi>& change, qsizetype at) override;
    void followed(const Change<CRenWu>& change, qsizetype at) override;

private:
    void lookUpBuyer();
    void showSuggestions(bool shown);
    void chooseSuggestion();

    void shopChosen();
    void fillItems();
    void fillKeywords();
    // The item's keywords in the keyword box; none without an item.
    void fillKeywordBox(std::optional<qint32> itemId);
    void fillTaskList();
    void loadTask();

    void add();
    void change();
    void remove();

    // The chosen shop's position in the copy and its task collection, when it has one.
    std::optional<qsizetype> chosenShopPosition() const;
    const RenWuList* chosenShopTasks() const;
    // The task with this number among the chosen shop's, or none.
    std::optional<CRenWu> chosenShopTask(qint32 number) const;
    // The buyer whose tasks the list shows: the last one with the typed WangWang.
    std::optional<CYuTang> enteredBuyer() const;
    // The number of the task in the first selected row of the task list.
    std::optional<qint32> selectedTaskNumber() const;
    QStringList taskCells(const CRenWu& task, const CYuTang& buyer) const;
    // The form's type, day and amounts on a task.
    // False, after saying which, when 赏金 or 本金 is left empty.
    bool amountsGiven() const;
    void takeForm(CRenWu& task) const;
    // The chosen shop, item and keyword on a task; false, after saying which is missing or
    // gone, when one is.
    bool takeChoice(CRenWu& task) const;
    // Writes a task, as it will stand, through write, unless its buyer has a task of its
    // keyword in its shop that day already; then says how the write went.
    void store(const CRenWu& task, const QString& success, const QString& failure,
               const std::function<int(CShuJuKu&)>& write);

    TaskHolderData& m_data;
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
