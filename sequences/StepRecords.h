// The fixed-layout records that the sequences keep in memory and that parameter
// files carry byte for byte: a program step (32 bytes), a GO/NG step (48 bytes)
// and the 200-byte settings block (hot-key presets, sweep settings, run times).
// The structs mirror the file layout on this little-endian platform; the
// Encode/Decode functions below are what files use, so a file's bytes never
// depend on how the compiler lays out a struct.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ln {

enum : std::uint8_t {
    kStepUnitSec = 0,
    kStepUnitMin = 1,
    kStepUnitHour = 2,
    kStepUnitNone = 255, // the Unit cell named none of the three
};

enum : std::uint8_t {
    kRunTimesOnce = 0,
    kRunTimesRepeat = 1,
    kRunTimesCustom = 2,
};

struct TProgramStep {
    double StepVoltage = 0; // V
    double StepCurrent = 0; // A
    double StepTime = 0;    // in StepUnit
    std::uint8_t StepUnit = kStepUnitSec;
    std::array<std::uint8_t, 7> Reserved{};
};

struct TGoNgStep {
    double Preset = 0;       // V
    double UpperCurrent = 0; // A
    double LowerCurrent = 0; // A
    double Delay = 0;        // s
    std::array<std::uint8_t, 8> Reserved1{};
    std::uint8_t PassFlag = 1; // 1 passed or not judged yet, 0 failed
    std::array<std::uint8_t, 7> Reserved2{};
};

struct THotKeyPreset {
    double Voltage = 0; // V
    double Current = 0; // A
};

constexpr int kHotKeyCount = 10;

struct TSettingsBlock {
    std::array<THotKeyPreset, kHotKeyCount> HotKeyTable{};
    double SweepStart = 0; // V
    double SweepStop = 0;  // V
    double SweepStep = 0;  // V
    double SweepDelay = 0; // s
    std::uint8_t RunTimesMode = kRunTimesOnce;
    std::array<std::uint8_t, 3> Reserved{};
    std::int32_t RunTimesCount = 0;
};

constexpr std::size_t kProgramStepSize = 32;
constexpr std::size_t kGoNgStepSize = 48;
constexpr std::size_t kSettingsBlockSize = 200;

static_assert(sizeof(TProgramStep) == kProgramStepSize);
static_assert(offsetof(TProgramStep, StepUnit) == 24);
static_assert(sizeof(TGoNgStep) == kGoNgStepSize);
static_assert(offsetof(TGoNgStep, PassFlag) == 40);
static_assert(sizeof(TSettingsBlock) == kSettingsBlockSize);
static_assert(offsetof(TSettingsBlock, SweepStart) == 160);
static_assert(offsetof(TSettingsBlock, RunTimesMode) == 192);
static_assert(offsetof(TSettingsBlock, RunTimesCount) == 196);

using ProgramStepBytes = std::array<std::uint8_t, kProgramStepSize>;
using GoNgStepBytes = std::array<std::uint8_t, kGoNgStepSize>;
using SettingsBlockBytes = std::array<std::uint8_t, kSettingsBlockSize>;

// Reserved bytes are written as 0 whatever the record holds; readers ignore them.
ProgramStepBytes EncodeProgramStep(const TProgramStep& step);
TProgramStep DecodeProgramStep(const std::uint8_t* bytes);
GoNgStepBytes EncodeGoNgStep(const TGoNgStep& step);
TGoNgStep DecodeGoNgStep(const std::uint8_t* bytes);
SettingsBlockBytes EncodeSettingsBlock(const TSettingsBlock& block);
TSettingsBlock DecodeSettingsBlock(const std::uint8_t* bytes);

} // namespace ln
