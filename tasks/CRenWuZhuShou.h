#pragma once

#include "catalogue/CADDDuanYu.h"
#include "store/ChangeMessages.h"
#include "store/Records.h"
#include "tasks/AssistantFilter.h"
#include "tasks/CADDRenWu.h"
#include "widgets/HostedPage.h"
#include "widgets/HostedWindows.h"

#include <QWidget>

class DueBuyerModel;
class LoadHandOver;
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
    RenWuDialogData renWu;

    void registerWith(LoadHandOver& handOver);
};

// Task assistant page ("任务助手"): proposes the buyers due for a task in a shop,
// beside the catalogue tree, and copies names, keywords and phrases with a double
// click. A side panel, which widens the main window while it is open, shows the
// shortcut phrases or the tasks of one buyer.
class CRenWuZhuShou : public QWidget, public ChangeReceiver, public HostedPage, public HostedWindows {
    Q_OBJECT

public:
    // The controls, by the ids they carry as object names.
    enum ControlId : int {
        kList = 1000,
        kShopBox = 1001,
        kHelpButton = 1002,
        kAddPhraseButton = 1005,
        kCreditBox = 1009,
        kOwnerBox = 1011,
        kGenderBox = 1012,
        kDeletePhraseButton = 1022,
        kSafetyBox = 1030,
        kIntervalEdit = 1036,
        kCatalogueTree = 1043,
        kPhraseTree = 1049,
        kAddTaskButton = 1050,
        kPhrasesButton = 1051,
        kDetailsButton = 1052,
        kCount = 1053,
        kDetailsList = 1054,
    };

    enum class SidePanel { Closed, Phrases, Details };

    static constexpr int kPanelWidth = 400;
    static constexpr qint32 kFirstInterval = 20;

    CRenWuZhuShou(RenWuZhuShouPageData& data, QWidget* parent);

    SidePanel sidePanel() const { return m_panel; }
    CADDDuanYu* phraseDialog() const { return m_phraseDialog; }
    CADDRenWu* taskDialog() const { return m_taskDialog; }

    void pageSwitched() override;
    QList<std::pair<Receiver, MessageTarget*>> hostedReceivers() override;

protected:
    void onYuTangAdded(const CYuTang& buyer) override;
    void onYuTangUpdated(const CYuTang& old, const CYuTang& now) override;
    void onYuTangDeleted(const CYuTang& buyer) override;
    void onWeiXinAdded(const CGuiShuWeiXin& account) override;
    void onWeiXinUpdated(const CGuiShuWeiXin& old, const CGuiShuWeiXin& now) override;
    void onWeiXinDeleted(const CGuiShuWeiXin& account) override;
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
    void onFenZuAdded(const CFenZu& group) override;
    void onFenZuDeleted(const CFenZu& group) override;
    void onDuanYuAdded(const CDuanYu& phrase) override;
    void onDuanYuDeleted(const CDuanYu& phrase) override;

private:
    QLayout* makeFilters();
    QWidget* makePanel();

    AssistantFilter::Criteria criteria() const;
    // Runs the filter and shows its result; change runs first, while the list is replaced.
    template <typename Change>
    void refilter(Change change);
    void refilter();
    void intervalEdited(const QString& text);
    enum class ShopChoice { First, AllShops };
    void fillShops(ShopChoice choice);
    void shopsChanged();
    void fillOwners();
    void rebuildCatalogue();
    void rebuildPhrases();
    // A task changed: the details follow when they are shown, then the list.
    void tasksChanged();

    void listDoubleClicked(const QModelIndex& index);
    void showDetailsOf(int row);
    void fillDetails(const QString& wangWang);
    void togglePhrases();
    void toggleDetails();
    void showPanelPart(SidePanel part);
    void openPanel(SidePanel part);
    void closePanel();
    void deletePhrase();
    void help();

    RenWuZhuShouPageData& m_data;
    qint32 m_interval = kFirstInterval;
    SidePanel m_panel = SidePanel::Closed;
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
    QWidget* m_panelArea;
    QTreeWidget* m_phraseTree;
    QPushButton* m_addPhrase;
    QPushButton* m_deletePhrase;
    RowTableModel* m_detailRows;
    ReportView* m_details;
    CADDDuanYu* m_phraseDialog;
    CADDRenWu* m_taskDialog;
};
