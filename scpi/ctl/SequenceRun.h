// One sequence of a parameter file run through the program's own logic: the
// records go into a HeadlessPanel, its Run is clicked, and every step the
// sequence issues (and every GO/NG judgement of it) is written down as it
// happens. Nothing here decides what is sent or when; that stays with the
// sequences and the panel model.
#pragma once

#include "ctl/RunSteps.h"
#include "panel/HeadlessPanel.h"
#include "sequences/PanelListener.h"
#include "sequences/ParameterFile.h"

#include <chrono>
#include <functional>
#include <optional>

namespace ln::scpi {

class SequenceRun : private IPanelListener {
public:
    using Clock = std::chrono::steady_clock;

    // passes: overrides the program list's run-times choice (1: once).
    SequenceRun(HeadlessPanel& panel, RunKind kind, const TParameterSet& set, std::string name,
                std::optional<int> passes = std::nullopt);
    ~SequenceRun() override;
    SequenceRun(const SequenceRun&) = delete;
    SequenceRun& operator=(const SequenceRun&) = delete;

    // Loads the records into the panel and clicks Run; false when the panel
    // refused (not under PC control).
    bool Begin(Clock::time_point now = Clock::now());
    bool Running() const;
    // Ends the record (a run that is not running any more is complete).
    const RunRecord& Finish(Clock::time_point now = Clock::now());
    const RunRecord& Record() const { return record_; }

    // A step's line is due: when it was issued, or for GO/NG once its
    // judgement is settled (the next step issued or the run over).
    std::function<void(const RunStep&)> StepDone;
    // A good reply (a status shown, a batch completed): the supply is there.
    Clock::time_point LastReply() const { return lastReply_; }

private:
    void StatusShown(double voltage, double current) override;
    void BatchCompleted() override;
    void SequenceChanged();
    void Issued(RunStep step);
    void SettleOpenStep();
    double Since(Clock::time_point now) const;

    HeadlessPanel& panel_;
    RunRecord record_;
    Clock::time_point began_{};
    Clock::time_point lastReply_{};
    int lastIndex_ = 0; // the sequence's step index last seen
    int pass_ = 1;
    bool open_ = false; // the last step's line is not written yet
};

} // namespace ln::scpi
