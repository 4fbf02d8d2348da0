#pragma once

#include "store/ChangeHistory.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class ReportView;
class RowTableModel;

// "操作记录": what the logged-in account's clients changed, newest first, a page at a time:
// when (local time), which program of which version on which machine, and what. The
// operator narrows it by kind, by a range of days and by a text of the summary.
class HistoryDialog final : public QDialog {
    Q_OBJECT

public:
    // The controls, by the ids they carry as object names.
    enum ControlId : int {
        kKindCombo = 1301,
        kDayCheck = 1302,
        kFromDate = 1303,
        kToDate = 1304,
        kTextEdit = 1305,
        kSearchButton = 1306,
        kList = 1307,
        kPreviousButton = 1308,
        kNextButton = 1309,
        kPageLabel = 1310,
        kCloseButton = 1311,
    };

    static constexpr int kPageSize = 100;
    static inline const QString kNothing = QStringLiteral("没有符合条件的操作记录");

    explicit HistoryDialog(QWidget* parent);

private:
    // The first page of what the controls now ask for.
    void search();
    void next();
    void previous();
    // Reads the page of filter that starts where the last of starts says (each page's start
    // up to it, the first kNewest) and shows it; on failure says why and leaves the page
    // shown as it was.
    void showPage(const ChangeHistory::Filter& filter, const QList<qint64>& starts);
    ChangeHistory::Filter chosenFilter() const;

    QComboBox* m_kind;
    QCheckBox* m_days;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QLineEdit* m_text;
    RowTableModel* m_rows;
    ReportView* m_list;
    QPushButton* m_previous;
    QPushButton* m_next;
    QLabel* m_pageLabel;

    ChangeHistory::Filter m_filter;
    // Where each page up to the one shown starts: older than this position.
    QList<qint64> m_starts{ChangeHistory::kNewest};
    qint64 m_oldestShown = ChangeHistory::kNewest;
};
