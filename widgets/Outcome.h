#pragma once

#include "platform/Prompter.h"
#include "store/CShuJuKu.h"

#include <QList>
#include <optional>

// What a window tells the user when the database refused a change by one of the account's
// rules (an answer such as CShuJuKu::kRefusedTaken): the window's own text for that rule,
// the one its check of its copies shows.
struct Refusal {
    int answer;
    QString text;
};
using Refusals = QList<Refusal>;

// Tells the user how one store operation went: the text of the rule that refused it, the
// failure text when it failed, nothing when another client had changed the row (the store
// has said so), otherwise the success text, if there is one. Answers whether the operation
// stored its change.
bool reportOutcome(int result, const QString& success, const QString& failure, const Refusals& refusals = {});

// A deletion as the catalogue dialogs run it: a record must be selected, the user is asked,
// the dialog's refusal comes next, and only then the store. Answers whether it is gone.
template <typename Record, typename Refuse>
bool deleteAfterAsking(const std::optional<Record>& record, const QString& noSelection, Refuse refuse,
                       int (CShuJuKu::*remove)(const Record&), const QString& failure, const Refusals& refusals = {})
{
    if (!record) {
        prompt(noSelection);
        return false;
    }
    if (!Prompter::confirmDeletion())
        return false;
    if (const std::optional<QString> refusal = refuse(*record)) {
        prompt(*refusal);
        return false;
    }
    CShuJuKu db;
    return reportOutcome((db.*remove)(*record), QStringLiteral("删除成功"), failure, refusals);
}
