#include "ctl/RunOptions.h"

#include "ctl/RunReport.h"
#include "sequences/ProgramList.h"

namespace ln::scpi {

bool TakeRunOption(OptionReader& reader, const std::string& word, RunOptions& options) {
    const std::optional<RunKind> kind = word == "--gong"      ? RunKind::GoNg
                                        : word == "--program" ? RunKind::Program
                                        : word == "--sweep"   ? RunKind::Sweep
                                                              : std::optional<RunKind>();
    if (kind) {
        if (options.kind && *options.kind != *kind)
            throw UsageError("run takes one of --gong, --program, --sweep");
        options.kind = kind;
    } else if (word == "--report") {
        options.reportPath = reader.Value(word);
    } else if (word == "--passes") {
        // The program's own count: its spin box stops there.
        options.passes = reader.Integer(word, 1, ProgramList::kSpinMaximum);
    } else if (word == "--lost-timeout") {
        options.lostTimeoutSeconds = reader.Number(word, 0.5, 86400);
    } else if (word.rfind("-", 0) != 0 && options.parameterFile.empty()) {
        options.parameterFile = word;
    } else {
        return false;
    }
    return true;
}

void CheckRunOptions(const RunOptions& options) {
    if (options.parameterFile.empty())
        throw UsageError("run needs a parameter file (FILE.Par)");
    if (!options.kind)
        throw UsageError("run needs --gong, --program or --sweep");
    if (!options.reportPath.empty() && !ReportFormatOf(options.reportPath))
        throw UsageError("--report takes a .csv, .xml or .json file, not \"" + options.reportPath +
                         "\"");
    if (options.passes && *options.kind != RunKind::Program)
        throw UsageError("--passes is for --program");
}

} // namespace ln::scpi
