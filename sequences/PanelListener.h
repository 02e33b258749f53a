// The panel's news for the parts that follow it (charts, sequences, the hot-key
// editor). Each part registers itself with the panel model; nobody relays.
#pragma once

#include "common/PowerType.h"

namespace ln {

class IPanelListener {
public:
    virtual ~IPanelListener() = default;
    // A status reply was shown: these are the readings on the displays.
    virtual void StatusShown(double voltage, double current) {
        (void)voltage;
        (void)current;
    }
    // The supply's model was found in the table; the panel's limits are set.
    virtual void ModelRecognised(const TPowerType& type) { (void)type; }
    // Every step of the current batch is answered and polling resumes.
    virtual void BatchCompleted() {}
    // The voltage limit was set anew (status reply or configuration).
    virtual void VoltageLimitShown(double limit) { (void)limit; }
};

} // namespace ln
