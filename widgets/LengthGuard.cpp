/*
 * Cuts over-long text in a line edit, plain-text edit or combo box through one getter and one
 * setter, so the check is written once. For the two edits every text change runs the check; a
 * combo box is checked only when read() is called.
 */
#include "widgets/LengthGuard.h"

#include "platform/Prompter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

LengthGuard::LengthGuard(QObject* control, LengthRule rule, std::function<QString()> get,
                         std::function<void(const QString&)> set)
    : QObject(control)
    , m_rule(std::move(rule))
    , m_get(std::move(get))
    , m_set(std::move(set))
{
}

LengthGuard::LengthGuard(QLineEdit* edit, LengthRule rule)
    : LengthGuard(
          edit, std::move(rule), [edit] { return edit->text(); }, [edit](const QString& text) { edit->setText(text); })
{
    connect(edit, &QLineEdit::textChanged, this, &LengthGuard::checkTyped);
}

LengthGuard::LengthGuard(QPlainTextEdit* edit, LengthRule rule)
    : LengthGuard(
          edit, std::move(rule), [edit] { return edit->toPlainText(); },
          [edit](const QString& text) {
              // setPlainText() leaves the cursor at the start, so it is moved to the end for
              // typing to go on there.
              edit->setPlainText(text);
              edit->moveCursor(QTextCursor::End);
          })
{
    connect(edit, &QPlainTextEdit::textChanged, this, &LengthGuard::checkTyped);
}

LengthGuard::LengthGuard(QComboBox* combo, LengthRule rule)
    : LengthGuard(
          combo, std::move(rule), [combo] { return combo->currentText(); },
          [combo](const QString& text) { combo->setEditText(text); })
{
}

void LengthGuard::checkTyped() const
{
    read();
}

LengthGuard::Reading LengthGuard::read(const QString& actionWarning) const
{
    const QString text = m_get();
    if (!m_rule.exceeds(text))
        return {text, false};
    const QString cut = m_rule.cut(text);
    // This fires textChanged and so re-enters read() for the edits; it stops there only while
    // cutTo does not exceed longestKept.
    m_set(cut);
    prompt(actionWarning.isEmpty() ? m_rule.warning : actionWarning);
    return {cut, true};
}
