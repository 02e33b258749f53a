// Config.dat: the 60-byte settings record (port, line speed, address, the
// knobs' step sizes and the reload choice).
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

namespace ln {

struct KnobSteps {
    double Arrow = 0.1;
    double Page = 1.0;
    double Wheel = 0.1;
};

struct TConfigRecord {
    std::uint8_t SupplyAddress = 0;
    std::uint8_t PortIndex = 0; // serial port number minus one
    std::int32_t BaudRate = 9600;
    KnobSteps VoltageSteps{0.1, 1.0, 0.1};
    KnobSteps CurrentSteps{0.1, 1.0, 0.01};
    std::int32_t ConfigReserved = 0; // kept and written back as read
    std::uint8_t ConfigFlag = 0;     // kept and written back as read
    std::uint8_t ReloadLastParam = 0;
};

constexpr std::size_t kConfigRecordSize = 60;

// Throws FileFormatError when the record is short.
TConfigRecord ReadConfig(std::istream& in);
void WriteConfig(std::ostream& out, const TConfigRecord& config);

// By file name; a missing or short file throws StartupFileError with the user's message.
TConfigRecord LoadConfig(const std::string& fileName);
// Replaces the file in one step (FileSaveError on failure, the old file intact).
void SaveConfig(const std::string& fileName, const TConfigRecord& config);

} // namespace ln
