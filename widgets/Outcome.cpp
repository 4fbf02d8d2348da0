/*
 * Turns a store result code into at most one prompt and a yes or no.
 */
#include "widgets/Outcome.h"

#include <algorithm>

bool reportOutcome(int result, const QString& success, const QString& failure, const Refusals& refusals)
{
    // kNotReadBack counts as stored too.
    if (result == CShuJuKu::kDone || result == CShuJuKu::kNotReadBack) {
        if (!success.isEmpty())
            prompt(success);
        return true;
    }
    if (result == CShuJuKu::kChangedElsewhere)
        return false;
    // The first entry matching the code wins; without one the general failure text is shown.
    const auto refusal =
        std::find_if(refusals.cbegin(), refusals.cend(), [&](const Refusal& r) { return r.answer == result; });
    prompt(refusal != refusals.cend() ? refusal->text : failure);
    return false;
}
