#pragma once

#include "widgets/LengthRule.h"

#include <QObject>
#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// Holds one text control to a LengthRule. Whatever the user types or pastes is cut, put
// back and warned about as soon as it grows too long; an action reads the control through
// read(), which checks again before the text is used.
class LengthGuard : public QObject {
public:
    LengthGuard(QLineEdit* edit, LengthRule rule);
    LengthGuard(QPlainTextEdit* edit, LengthRule rule);
    // A combo box's edit part also picks existing entries, so it is checked only when an
    // action reads it.
    LengthGuard(QComboBox* combo, LengthRule rule);

    struct Reading {
        QString text;
        bool wasCut = false;
    };
    // The control's text for an action. Over-long text is cut, put back and warned about
    // with the action's own warning, or with the rule's when the action gives none.
    Reading read(const QString& actionWarning = {}) const;

private:
    LengthGuard(QObject* control, LengthRule rule, std::function<QString()> get,
                std::function<void(const QString&)> set);
    void checkTyped() const;

    LengthRule m_rule;
    std::function<QString()> m_get;
    std::function<void(const QString&)> m_set;
};
