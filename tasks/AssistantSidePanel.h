#pragma once

#include "store/Records.h"
#include "widgets/PanelRoom.h"
#include "widgets/RowTableModel.h"

#include <QWidget>

class QPushButton;
class QTreeWidget;
class ReportView;

// The task assistant's side panel: the shortcut phrases in their groups, or the tasks of
// one buyer. Open, it widens the main window by its own width (PanelRoom), and the window
// narrows again when it closes, by its button or a page switch.
class AssistantSidePanel final : public QWidget {
    Q_OBJECT
public:
    // The controls, by the ids they carry as object names.
    enum ControlId : int {
        kAddPhraseButton = 1005,
        kDeletePhraseButton = 1022,
        kPhraseTree = 1049,
        kDetailsList = 1054,
    };
    enum class Part { Closed, Phrases, Details };

    static constexpr int kWidth = 400;

    // The phrases shown are those of the copies named here.
    AssistantSidePanel(const FenZuList& groups, const DuanYuList& phrases, QWidget* parent);

    Part part() const { return m_part; }
    // The button of a part: opens the panel on it, shows it instead of the other part, or
    // closes the panel when it shows already.
    void toggle(Part part);
    // Hidden, the main window narrowed again.
    void close();
    int widthAdded() const { return m_room.widthAdded(); }

    // Draws the phrase tree afresh from the copies.
    void rebuildPhrases();
    void showTasks(const QList<RowTableModel::Row>& rows);

signals:
    // A phrase was double-clicked: its text is to be copied.
    void phraseChosen(const QString& text);
    void addPhraseRequested();

private:
    void showPart(Part part);
    // Deleting asks nothing and says nothing: the phrase leaves the tree when its change comes.
    void deletePhrase();

    const FenZuList& m_groups;
    const DuanYuList& m_phrases;
    Part m_part = Part::Closed;
    QTreeWidget* m_phraseTree;
    QPushButton* m_addPhrase;
    QPushButton* m_deletePhrase;
    RowTableModel* m_taskRows;
    ReportView* m_tasks;
    PanelRoom m_room;
};
