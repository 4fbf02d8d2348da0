/*
 * Builds both parts of the panel once, in one layout, and switches between them by visibility.
 * m_part records which part shows: toggle compares the wanted part with it and asks m_room for
 * window width only on the way from Closed, and close gives that width back. A double-clicked
 * phrase goes out as a signal, while a deletion goes straight to the database, and the tree is
 * redrawn only through rebuildPhrases.
 */
#include "tasks/AssistantSidePanel.h"

#include "store/CShuJuKu.h"
#include "tasks/PhraseTree.h"
#include "widgets/ControlId.h"
#include "widgets/CutTextTips.h"
#include "widgets/ReportView.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

AssistantSidePanel::AssistantSidePanel(const FenZuList& groups, const DuanYuList& phrases, QWidget* parent)
    : QWidget(parent)
    , m_groups(groups)
    , m_phrases(phrases)
    , m_phraseTree(withId(new QTreeWidget(this), kPhraseTree))
    , m_addPhrase(withId(new QPushButton(QStringLiteral("添加短语"), this), kAddPhraseButton))
    , m_deletePhrase(withId(new QPushButton(QStringLiteral("删除短语"), this), kDeletePhraseButton))
    , m_taskRows(new RowTableModel(
          {QStringLiteral("店铺名"), QStringLiteral("货号"), QStringLiteral("旺旺名"), QStringLiteral("任务时间")},
          this))
    , m_tasks(withId(new ReportView(m_taskRows, {{50}, {100}, {100}, {100}}, this), kDetailsList))
    , m_room(*this, kWidth)
{
    m_phraseTree->setHeaderHidden(true);
    showCutTextsAsTips(*m_phraseTree);
    m_phraseTree->setUniformRowHeights(true);
    m_phraseTree->setExpandsOnDoubleClick(false);

    auto* phraseButtons = new QHBoxLayout;
    phraseButtons->addWidget(m_addPhrase);
    phraseButtons->addWidget(m_deletePhrase);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_phraseTree, 1);
    layout->addLayout(phraseButtons);
    layout->addWidget(m_tasks, 1);
    m_tasks->setMinimumWidth(0);
    rebuildPhrases();

    connect(m_phraseTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        // Phrases hang below their group, so a node without a parent is a group and its
        // double-click chooses nothing.
        if (node->parent())
            emit phraseChosen(node->text(0));
    });
    connect(m_addPhrase, &QPushButton::clicked, this, &AssistantSidePanel::addPhraseRequested);
    connect(m_deletePhrase, &QPushButton::clicked, this, &AssistantSidePanel::deletePhrase);
}

void AssistantSidePanel::toggle(Part part)
{
    if (m_part == part) {
        close();
        return;
    }
    // Read before showPart overwrites m_part. Read afterwards, it would be false for both parts
    // and the window would not widen. Switching from one part to the other leaves the width alone.
    const bool opening = m_part == Part::Closed;
    showPart(part);
    if (!opening)
        return;
    if (part == Part::Phrases)
        rebuildPhrases();
    m_room.open();
}

void AssistantSidePanel::close()
{
    m_part = Part::Closed;
    m_room.close();
}

void AssistantSidePanel::showPart(Part part)
{
    m_part = part;
    const bool phrases = part == Part::Phrases;
    m_phraseTree->setVisible(phrases);
    m_addPhrase->setVisible(phrases);
    m_deletePhrase->setVisible(phrases);
    m_tasks->setVisible(!phrases);
}

void AssistantSidePanel::rebuildPhrases()
{
    PhraseTree::rebuild(*m_phraseTree, m_groups, m_phrases);
}

void AssistantSidePanel::showTasks(const QList<RowTableModel::Row>& rows)
{
    m_taskRows->setRows(rows);
}

void AssistantSidePanel::deletePhrase()
{
    const QTreeWidgetItem* node = m_phraseTree->currentItem();
    if (!node)
        return;
    // A current node that yields no phrase deletes nothing. The tree is not touched here, so the
    // node stays until rebuildPhrases runs.
    if (const std::optional<CDuanYu> phrase = PhraseTree::phraseOf(*node, m_groups, m_phrases))
        CShuJuKu().DeleteDuanYu(*phrase);
}
