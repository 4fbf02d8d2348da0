#pragma once

#include "buyers/BuyerCounters.h"
#include "buyers/BuyerSearchIndex.h"
#include "store/CopyKeeper.h"
#include "store/Records.h"
#include "widgets/HostedPage.h"
#include "widgets/LazyListBox.h"
#include "widgets/PanelRoom.h"

#include <QWidget>
#include <functional>
#include <optional>

class BuyerForm;
class BuyerTableModel;
class IdChoice;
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

    KeptCopies copies()
    {
        return {.yuTang = &arrYuTang, .weiXin = &arrWeiXin, .dianPu = &arrDianPu, .renWu = &arrRenWu};
    }
};

// Buyer pool page ("鱼苗管理"): every buyer of the account in a list, counted by
// credit, WeChat account, gender and safety level, found by WangWang or WeChat
// number, and viewed, added, changed and deleted in a panel beside the list that
// widens the main window while it is open.
class CYuLanYuMiao : public QWidget, public CopyKeeper, public HostedPage {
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
        // Not in the specified template: the spreadsheet import and export.
        kImportSheetButton = 1101,
        kExportSheetButton = 1102,
    };

    // Asks for the file to import (an empty answer imports nothing) or to export into; tests
    // answer in place of the file chooser.
    using FileChooser = std::function<QString(QWidget* parent)>;
    void setImportChooser(FileChooser choose) { m_chooseImport = std::move(choose); }
    void setExportChooser(FileChooser choose) { m_chooseExport = std::move(choose); }
    // Runs the import dialog the chooser's file opens, until it is closed; tests drive it.
    using ImportDriver = std::function<void(class BuyerImportDialog&)>;
    void setImportDriver(ImportDriver drive) { m_driveImport = std::move(drive); }

    enum class Panel { Hidden, Adding, Viewing };

    static constexpr int kPanelWidth = 500;

    CYuLanYuMiao(YuLanYuMiaoPageData& data, QWidget* parent);

    Panel panel() const { return m_panel; }
    void pageSwitched() override;
    int widthAdded() const override { return m_room.widthAdded(); }

protected:
    // The list's model must hear of a buyer's row while the copy changes.
    void receive(const Change<CYuTang>& change) override;
    // An imported batch: the rows come at once.
    void receive(const BuyersAdded& batch) override;
    void followed(const Change<CGuiShuWeiXin>& change, qsizetype at) override;

private:
    QWidget* makeStatistics();
    // Finds rows by text; made on the first search, then kept current by the messages.
    const BuyerSearchIndex& index() const;
    void showTotal();
    void showCounts();

    void search();
    // A double click: the selected buyer in the panel, and its WangWang on the clipboard.
    void viewSelected();
    // The selected buyer in the panel, opening it.
    void showSelected();
    void add();
    void change();
    void remove();
    void closePanel();
    void importSheet();
    void exportSheet();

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
    PanelRoom m_room;
    BuyerForm* m_form;
    FileChooser m_chooseImport;
    FileChooser m_chooseExport;
    ImportDriver m_driveImport;
    Panel m_panel = Panel::Hidden;
};
