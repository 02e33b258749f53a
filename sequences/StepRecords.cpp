#include "sequences/StepRecords.h"

#include "sequences/LittleEndian.h"

namespace ln {

ProgramStepBytes EncodeProgramStep(const TProgramStep& step) {
    ProgramStepBytes out{};
    le::PutDouble(&out[0], step.StepVoltage);
    le::PutDouble(&out[8], step.StepCurrent);
    le::PutDouble(&out[16], step.StepTime);
    out[24] = step.StepUnit;
    return out;
}

TProgramStep DecodeProgramStep(const std::uint8_t* bytes) {
    TProgramStep step;
    step.StepVoltage = le::GetDouble(bytes + 0);
    step.StepCurrent = le::GetDouble(bytes + 8);
    step.StepTime = le::GetDouble(bytes + 16);
    step.StepUnit = bytes[24];
    return step;
}

GoNgStepBytes EncodeGoNgStep(const TGoNgStep& step) {
    GoNgStepBytes out{};
    le::PutDouble(&out[0], step.Preset);
    le::PutDouble(&out[8], step.UpperCurrent);
    le::PutDouble(&out[16], step.LowerCurrent);
    le::PutDouble(&out[24], step.Delay);
    out[40] = step.PassFlag;
    return out;
}

TGoNgStep DecodeGoNgStep(const std::uint8_t* bytes) {
    TGoNgStep step;
    step.Preset = le::GetDouble(bytes + 0);
    step.UpperCurrent = le::GetDouble(bytes + 8);
    step.LowerCurrent = le::GetDouble(bytes + 16);
    step.Delay = le::GetDouble(bytes + 24);
    step.PassFlag = bytes[40];
    return step;
}

SettingsBlockBytes EncodeSettingsBlock(const TSettingsBlock& block) {
    SettingsBlockBytes out{};
    for (int k = 0; k < kHotKeyCount; ++k) {
        le::PutDouble(&out[16 * k], block.HotKeyTable[k].Voltage);
        le::PutDouble(&out[16 * k + 8], block.HotKeyTable[k].Current);
    }
    le::PutDouble(&out[160], block.SweepStart);
    le::PutDouble(&out[168], block.SweepStop);
    le::PutDouble(&out[176], block.SweepStep);
    le::PutDouble(&out[184], block.SweepDelay);
    out[192] = block.RunTimesMode;
    le::PutI32(&out[196], block.RunTimesCount);
    return out;
}

TSettingsBlock DecodeSettingsBlock(const std::uint8_t* bytes) {
    TSettingsBlock block;
    for (int k = 0; k < kHotKeyCount; ++k) {
        block.HotKeyTable[k].Voltage = le::GetDouble(bytes + 16 * k);
        block.HotKeyTable[k].Current = le::GetDouble(bytes + 16 * k + 8);
    }
    block.SweepStart = le::GetDouble(bytes + 160);
    block.SweepStop = le::GetDouble(bytes + 168);
    block.SweepStep = le::GetDouble(bytes + 176);
    block.SweepDelay = le::GetDouble(bytes + 184);
    block.RunTimesMode = bytes[192];
    block.RunTimesCount = le::GetI32(bytes + 196);
    return block;
}

} // namespace ln
