/*
 * Turns a command's analysis options into SessionOptions. take() is offered one argument at a time
 * and refuses those it does not know, while finish() makes the check that involves two options, so
 * that these may come in either order.
 */
#include "cli/SessionArguments.h"

namespace talvane::cli {

bool SessionArguments::take(ArgumentList& args, const ArgumentList::Item& item) {
    if (item.Name == "--threshold") {
        const double mv = ParseNumber(args.valueOf(item), "--threshold");
        if (mv < 0)
            throw UsageError("--threshold: a threshold is not below 0 mV");
        Options.Threshold = mv;
    } else if (item.Name == "--window") {
        const double ms = ParseNumber(args.valueOf(item), "--window");
        if (ms < 0)
            throw UsageError("--window: a window is not below 0 ms");
        Options.ResponseWindowMs = ms;
    } else if (item.Name == "--correct") {
        ArgumentList::requireNoValue(item);
        Options.NonLinearCorrection = true;
    } else if (item.Name == "--reversal") {
        Options.ReversalPotential = ParseNumber(args.valueOf(item), "--reversal");
        // Noted apart from the value, because finish() could not otherwise tell a given reversal
        // potential from the default one.
        m_reversal = true;
    } else {
        return false;
    }
    return true;
}

void SessionArguments::finish() const {
    if (m_reversal && !Options.NonLinearCorrection)
        throw UsageError("--reversal: it sets the correction's reversal potential; add --correct");
}

}  // namespace talvane::cli
