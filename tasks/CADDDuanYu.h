#pragma once

#include "store/CopyKeeper.h"
#include "store/Records.h"

#include <QDialog>
#include <optional>

class LengthGuard;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

// The phrase dialog's copies, owned by the task assistant page and filled by the loader
// before the dialog exists.
struct DuanYuDialogData {
    FenZuList arrFenZu;
    DuanYuList arrDuanYu;

    KeptCopies copies() { return {.fenZu = &arrFenZu, .duanYu = &arrDuanYu}; }
};

// Phrase dialog ("快捷短语"): adds shortcut phrases to a chosen group, adds groups and
// deletes empty ones. The group button's caption says what it does: "添加分组" once a name
// is typed into the group box, "删除分组" once a group is chosen from its list. Modeless;
// "取消", the close box and Escape hide it.
class CADDDuanYu : public QDialog, public CopyKeeper {
    Q_OBJECT

public:
    // The controls, by the ids they carry as object names.
    enum ControlId : int {
        kPhraseEdit = 1028,
        kGroupBox = 1001,
        kGroupButton = 1033,
        kAddButton = 1032,
        kCancelButton = 2
    };

    CADDDuanYu(DuanYuDialogData& data, QWidget* parent);

protected:
    void followed(const Change<CFenZu>& change, qsizetype at) override;

private:
    void fillGroups();
    void groupAction();
    void addGroup(const QString& name);
    void deleteGroup(const QString& name);
    void addPhrase();
    // The group box's text as a group name.
    QString typedGroup() const;
    // The group of that name.
    std::optional<CFenZu> groupNamed(const QString& name) const;

    DuanYuDialogData& m_data;
    QPlainTextEdit* m_phrase;
    QComboBox* m_groupBox;
    QPushButton* m_groupButton;
    LengthGuard* m_phraseLength;
    LengthGuard* m_groupLength;
};
