#include "panel/ConfigFile.h"

#include "common/AtomicFile.h"
#include "common/StringRecord.h"
#include "panel/DataFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace ln {

namespace {

KnobSteps ReadSteps(std::istream& in, const std::string& knob) {
    KnobSteps steps;
    steps.Arrow = ReadDouble(in, "the " + knob + " knob's arrow-key step");
    steps.Page = ReadDouble(in, "the " + knob + " knob's page-key step");
    steps.Wheel = ReadDouble(in, "the " + knob + " knob's mouse-wheel step");
    return steps;
}

void WriteSteps(std::ostream& out, const KnobSteps& steps) {
    WriteDouble(out, steps.Arrow);
    WriteDouble(out, steps.Page);
    WriteDouble(out, steps.Wheel);
}

} // namespace

TConfigRecord ReadConfig(std::istream& in) {
    TConfigRecord config;
    config.SupplyAddress = ReadU8(in, "the supply address");
    config.PortIndex = ReadU8(in, "the port number");
    config.BaudRate = ReadI32(in, "the baud rate");
    config.VoltageSteps = ReadSteps(in, "voltage");
    config.CurrentSteps = ReadSteps(in, "current");
    config.ConfigReserved = ReadI32(in, "the reserved value");
    config.ConfigFlag = ReadU8(in, "the reserved flag");
    config.ReloadLastParam = ReadU8(in, "the reload flag");
    return config;
}

void WriteConfig(std::ostream& out, const TConfigRecord& config) {
    WriteU8(out, config.SupplyAddress);
    WriteU8(out, config.PortIndex);
    WriteI32(out, config.BaudRate);
    WriteSteps(out, config.VoltageSteps);
    WriteSteps(out, config.CurrentSteps);
    WriteI32(out, config.ConfigReserved);
    WriteU8(out, config.ConfigFlag);
    WriteU8(out, config.ReloadLastParam);
}

TConfigRecord LoadConfig(const std::string& fileName) {
    std::ifstream in = OpenForReading(fileName);
    try {
        return ReadConfig(in);
    } catch (const FileFormatError& e) {
        throw StartupFileError("File \"" + fileName + "\" is damaged: " + e.what());
    }
}

void SaveConfig(const std::string& fileName, const TConfigRecord& config) {
    std::ostringstream out;
    WriteConfig(out, config);
    WriteFileAtomically(fileName, out.str());
}

} // namespace ln
