#include "ctl/CsvLog.h"

#include "common/IsoTime.h"

#include <cstdio>

namespace ln::scpi {

std::string ModeText(const SupplySnapshot& snapshot) {
    if (!snapshot.statusFresh)
        return "NO-REPLY";
    if (!snapshot.status.outputOn)
        return "OFF";
    switch (snapshot.status.regulation) {
    case Regulation::ConstantVoltage:
        return "CV";
    case Regulation::ConstantCurrent:
        return "CC";
    case Regulation::Unregulated:
        return "UNREG";
    case Regulation::None:
        break;
    }
    return "";
}

std::string CsvRow(std::chrono::system_clock::time_point when, double seconds,
                   const SupplySnapshot& snapshot) {
    char row[160];
    if (snapshot.statusFresh)
        std::snprintf(row, sizeof row, "%s,%.3f,%.3f,%.3f,%s", IsoTime(when).c_str(), seconds,
                      snapshot.status.voltage, snapshot.status.current, ModeText(snapshot).c_str());
    else
        std::snprintf(row, sizeof row, "%s,%.3f,,,%s", IsoTime(when).c_str(), seconds,
                      ModeText(snapshot).c_str());
    return row;
}

} // namespace ln::scpi
