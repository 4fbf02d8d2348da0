#include "widgets/Outcome.h"

bool reportOutcome(int result, const QString& success, const QString& failure)
{
    if (result == CShuJuKu::kFailed) {
        prompt(failure);
        return false;
    }
    if (!success.isEmpty())
        prompt(success);
    return true;
}
