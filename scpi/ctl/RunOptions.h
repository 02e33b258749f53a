// The options of `ln4300-ctl run FILE.Par --gong|--program|--sweep`.
#pragma once

#include "ctl/RunSteps.h"
#include "process/OptionReader.h"

#include <optional>
#include <string>

namespace ln::scpi {

struct RunOptions {
    std::string parameterFile;
    std::optional<RunKind> kind;
    std::string reportPath; // empty: no report
    std::optional<int> passes;
    double lostTimeoutSeconds = 30;
};

// Takes `word` (and its value) when it belongs to run; false otherwise.
bool TakeRunOption(OptionReader& reader, const std::string& word, RunOptions& options);
// Throws UsageError when something the run needs is missing or unusable.
void CheckRunOptions(const RunOptions& options);

} // namespace ln::scpi
