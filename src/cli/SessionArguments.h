#pragma once

#include "cli/CliArguments.h"
#include "core/analysis/MeasurementSession.h"

namespace talvane::cli {

// The analysis options that measure and report share, as the Measurements window has them:
// --threshold MV, --window MS, --correct and --reversal MV.
class SessionArguments {
  public:
    // Takes `item` into Options when it is one of them (true); false leaves it to the command.
    bool take(ArgumentList& args, const ArgumentList::Item& item);
    // After the last argument: bad usage for an option that needs another one.
    void finish() const;

    SessionOptions Options;

  private:
    bool m_reversal = false;
};

}  // namespace talvane::cli
