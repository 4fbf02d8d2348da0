#pragma once

#include "buyers/BuyerCounters.h"
#include "buyers/BuyerSearchIndex.h"
#include "store/ChangeMessages.h"
#include "store/Records.h"
#include "widgets/HostedPage.h"
#include "widgets/LazyListBox.h"

#include <QWidget>
#include <optional>

class BuyerForm;
class BuyerTableModel;
class IdChoice;
class LoadHandOver;
class QComboBox;
class QLabel;
class ReportView;

// The buyer pool page's copies, owned by the main window and filled by the loader before
// the page exists. The shops and their tasks are kept only to refuse deleting a buyer
// that has tasks.
struct YuLanYuMiaoPageData {
    YuTangList arrYuTang;
    WeiXinList arrWeiXin;
    DianPuList arrDianPu;
    RenWuLists arrRenWu;

    void registerWith(LoadHandOver& handOver);
};

// Buyer pool page ("鱼苗管理"): every buyer of the account in a list, counted by
// credit, WeChat account, gender and safety level, found by WangWang or WeChat
// number, and viewed, added, changed and deleted in a panel beside the list that
// widens the main window while it is open.
class CYuLanYuMiao : public QWidget, public ChangeReceiver, public HostedPage {
    Q_OBJECT

public:
    // The controls, by the ids they carry as object names; the panel's fields carry the
    // ids of BuyerForm.
    enum ControlId : int {
        kList = 1000,
        kSearchBox = 1001,
        kSearchButton = 1002,
        kAddButton = 1003,
        kChangeButton = 1004,
        kDeleteButton = 1005,
        kImportButton = 1022,
        kCloseButton = 1026,
        kTotal = 1027,
        kWeiXinFilter = 1037,
        kCreditFilter = 1065,
        kCreditCount = 1066,
        kSafetyCount = 1067,
        kWeiXinCount = 1068,
        kGenderCount = 1069,
        kGenderFilter = 1070,
        kSafetyFilter = 1071,
    };

    enum class Panel { Hidden, Adding, Viewing };

    static constexpr int kPanelWidth = 500;

    CYuLanYuMiao(YuLanYuMiaoPageData& data, QWidget* parent);

    Panel panel() const { return m_panel; }
    void pageSwitched() override;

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
    void onRenWuAdded(const CRenWu& task) override;
    void onRenWuUpdated(const CRenWu& old, const CRenWu& now) override;
    void onRenWuDeleted(const CRenWu& task) override;

private:
    QWidget* makeStatistics();
    // Finds rows by text; made on the first search, then kept current by the messages.
    const BuyerSearchIndex& index() const;
    void showTotal();
    void showCounts();

    void search();
    void viewSelected();
    void add();
    void change();
    void remove();
    void closePanel();

    void openPanel(Panel mode);
    void clearPanel();
    // The first buyer of the copy with this WangWang.
    std::optional<CYuTang> buyerNamed(const QString& wangWang) const;
    std::optional<QString> refuseDeleting(const CYuTang& buyer) const;

    YuLanYuMiaoPageData& m_data;
    BuyerCounters m_counters;
    mutable std::optional<BuyerSearchIndex> m_index;
    BuyerTableModel* m_rows;
    ReportView* m_list;
    QLabel* m_total;
    QComboBox* m_creditFilter;
    QComboBox* m_weiXinFilterBox;
    IdChoice* m_weiXinFilter;
    QComboBox* m_genderFilter;
    QComboBox* m_safetyFilter;
    QLabel* m_creditCount;
    QLabel* m_weiXinCount;
    QLabel* m_genderCount;
    QLabel* m_safetyCount;
    LazyListBox* m_searchBox;
    QWidget* m_panelArea;
    BuyerForm* m_form;
    Panel m_panel = Panel::Hidden;
};
