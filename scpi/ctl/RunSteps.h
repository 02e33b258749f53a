// What a test run did, step by step: the record both the live lines and the
// reports are written from.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ln::scpi {

enum class RunKind { GoNg, Program, Sweep };

struct RunStep {
    int number = 0; // in its list, from 1
    int pass = 1;   // program lists: which pass through the list
    double voltage = 0;
    std::optional<double> current; // program steps
    std::optional<double> lower;   // GO/NG band, A
    std::optional<double> upper;   // GO/NG band, A
    double delaySeconds = 0;       // how long the step is held
    double issuedAt = 0;           // seconds since the run began
    std::optional<double> reading; // GO/NG: the current judged last
    std::optional<bool> passed;    // GO/NG: the last judgement
};

struct RunRecord {
    std::string name; // the parameter file's name without its folder
    RunKind kind = RunKind::GoNg;
    std::vector<RunStep> steps;
    bool complete = false;
    double seconds = 0; // the run's length

    int Failures() const {
        int failed = 0;
        for (const RunStep& step : steps)
            failed += step.passed == false ? 1 : 0;
        return failed;
    }
};

} // namespace ln::scpi
