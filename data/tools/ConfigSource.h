// The first settings file: "Key=value" lines compiled into the 60-byte Config.dat.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

namespace ln::data {

struct ConfigRecord {
    std::uint8_t SupplyAddress = 0;
    std::uint8_t PortIndex = 0;
    std::int32_t BaudRate = 9600;
    double VoltageArrowStep = 0, VoltagePageStep = 0, VoltageWheelStep = 0;
    double CurrentArrowStep = 0, CurrentPageStep = 0, CurrentWheelStep = 0;
    std::int32_t ConfigReserved = 0;
    std::uint8_t ConfigFlag = 0;
    std::uint8_t ReloadLastParam = 0;
};

constexpr std::size_t kConfigFileSize = 60;

// Every key must be given once; unknown keys and values out of their field's
// range are errors naming the line.
ConfigRecord ParseConfig(std::istream& source);

void WriteConfig(std::ostream& out, const ConfigRecord& config);

} // namespace ln::data
