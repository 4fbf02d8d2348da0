#pragma once

#include "platform/Prompter.h"
#include "store/CShuJuKu.h"

#include <optional>

// Tells the user how one store operation went: the failure text when it failed, otherwise
// the success text, if there is one. Answers whether the operation succeeded.
bool reportOutcome(int result, const QString& success, const QString& failure);

// A deletion as the catalogue dialogs run it: a record must be selected, the user is asked,
// the dialog's refusal comes next, and only then the store. Answers whether it is gone.
template <typename Record, typename Refuse>
bool deleteAfterAsking(const std::optional<Record>& record, const QString& noSelection, Refuse refuse,
                       int (CShuJuKu::*remove)(const Record&), const QString& failure)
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
    return reportOutcome((db.*remove)(*record), QStringLiteral("删除成功"), failure);
}
