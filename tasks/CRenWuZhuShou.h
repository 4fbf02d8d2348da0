#pragma once

#include "store/CopyKeeper.h"
#include "store/Records.h"
#include "tasks/AssistantFilter.h"
#include "tasks/AssistantSidePanel.h"
#include "tasks/CADDDuanYu.h"
#include "tasks/CADDRenWu.h"
#include "widgets/HostedPage.h"

#include <QWidget>

class DueBuyerModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class ReportView;
class RowTableModel;

// The task assistant's copies, owned by the main window and filled by the loader before
// the page exists, with those of the page's own phrase and task dialogs.
struct RenWuZhuShouPageData {
    YuTangList arrYuTang;
    DianPuList arrDianPu;
    RenWuLists arrRenWu;
    HuoHaoList arrHuoHao;
    GuanJianZiList arrGuanJianZi;
    WeiXinList arrWeiXin;
    FenZuList arrFenZu;
    DuanYuList arrDuanYu;
    DuanYuDialogData duanYu;
    TaskHolderData renWu;

    KeptCopies copies()
    {
        return {.yuTang = &arrYuTang,
                .weiXin = &arrWeiXin,
                .dianPu = &arrDianPu,
                .huoHao = &arrHuoHao,
                .guanJianZi = &arrGuanJianZi,
                .renWu = &arrRenWu,
                .fenZu = &arrFenZu,
                .duanYu = &arrDuanYu};
    }
};

// Task assistant page ("任务助手"): proposes the buyers due for a task in a shop,
// beside the catalogue tree, and copies names, keywords and phrases with a double
// click. A side panel, which widens the main window while it is open, shows the
// shortcut phrases or the tasks of one buyer.
class CRenWuZhuShou : public QWidget, public CopyKeeper, public HostedPage {
    Q_OBJECT

public:
    // The controls, by the ids they carry as object names.
    enum ControlId : int {
        kList = 1000,
        kShopBox = 1001,
        kHelpButton = 1002,
        kAddPhraseButton = AssistantSidePanel::kAddPhraseButton,
        kCreditBox = 1009,
        kOwnerBox = 1011,
        kGenderBox = 1012,
        kDeletePhraseButton = AssistantSidePanel::kDeletePhraseButton,
        kSafetyBox = 1030,
        kIntervalEdit = 1036,
        kCatalogueTree = 1043,
        kPhraseTree = AssistantSidePanel::kPhraseTree,
        kAddTaskButton = 1050,
        kPhrasesButton = 1051,
        kDetailsButton = 1052,
        kCount = 1053,
        kDetailsList = AssistantSidePanel::kDetailsList,
    };

    using SidePanel = AssistantSidePanel::Part;

    static constexpr int kPanelWidth = AssistantSidePanel::kWidth;
    static constexpr qint32 kFirstInterval = 20;

    CRenWuZhuShou(RenWuZhuShouPageData& data, QWidget* parent);

    SidePanel sidePanel() const { return m_panel->part(); }
    CADDDuanYu* phraseDialog() const { return m_phraseDialog; }
    CADDRenWu* taskDialog() const { return m_taskDialog; }

    void pageSwitched() override;
    int widthAdded() const override { return m_panel->widthAdded(); }

protected:
    // The proposed buyers are worked out again around every change of the buyer copy.
    void receive(const Change<CYuTang>& change) override;
    // An imported batch: the filter runs once.
    void receive(const BuyersAdded& batch) override;
    void followed(const Change<CGuiShuWeiXin>& change, qsizetype at) override;
    void followed(const Change<CDianPu>& change, qsizetype at) override;
    void followed(const Change<CHuoHao>& change, qsizetype at) override;
    void followed(const Change<CGuanJianZi>& change, qsizetype at) override;
    void followed(const Change<CRenWu>& change, qsizetype at) override;
    void followed(const Change<CFenZu>& change, qsizetype at) override;
    void followed(const Change<CDuanYu>& change, qsizetype at) override;

private:
    QLayout* makeFilters();

    AssistantFilter::Criteria criteria() const;
    // Runs the filter and shows its result; update runs first, while the list is replaced.
    template <typename Update>
    void refilter(Update update);
    void refilter();
    void intervalEdited(const QString& text);
    enum class ShopChoice { First, AllShops };
    void fillShops(ShopChoice choice);
    void shopsChanged();
    void fillOwners();
    // The WeiXinId chosen in the owner box; none for "不限制".
    std::optional<qint32> chosenOwner() const;
    void removeOwner(int at);
    void rebuildCatalogue();
    // A task changed: the details follow when they are shown, then the list.
    void tasksChanged();

    void listDoubleClicked(const QModelIndex& index);
    void showDetailsOf(int row);
    void fillDetails(const QString& wangWang);
    void help();

    RenWuZhuShouPageData& m_data;
    qint32 m_interval = kFirstInterval;
    DueBuyerModel* m_rows;
    ReportView* m_list;
    QLabel* m_count;
    QTreeWidget* m_catalogue;
    QComboBox* m_shopBox;
    QLineEdit* m_intervalEdit;
    QComboBox* m_safetyBox;
    QComboBox* m_creditBox;
    QComboBox* m_ownerBox;
    QComboBox* m_genderBox;
    AssistantSidePanel* m_panel;
    CADDDuanYu* m_phraseDialog;
    CADDRenWu* m_taskDialog;
};
