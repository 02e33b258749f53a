// Keeps the hot-key editor's fields in step with the panel: two decimals and
// the model's maxima once a model is recognised, the voltage limit after every
// shown status reply and confirmed configuration.
#pragma once

#include "sequences/HotKeys.h"
#include "sequences/PanelListener.h"

namespace ln {

class HotKeyLimits : public IPanelListener {
public:
    explicit HotKeyLimits(HotKeyEditorModel& fields) : fields_(fields) {}

    void ModelRecognised(const TPowerType& type) override {
        fields_.SetHotKeyRanges(2, 2, type.MaxVoltage, type.MaxCurrent);
    }
    void VoltageLimitShown(double limit) override { fields_.SetVoltageMaximum(limit); }

private:
    HotKeyEditorModel& fields_;
};

} // namespace ln
