/*
 * Tells the user how an operation ended: zero is failure, and an empty success text succeeds
 * silently.
 */
#include "Outcome.h"

bool reportOutcome(int result, const QString& success, const QString& failure)
{
    if (!result) {
        prompt(failure);
        return false;
    }
    if (!success.isEmpty())
        prompt(success);
    return true;
}
