#include "panel/PortFindingsText.h"

#include "SupplyLinkProj/supplylink.h"

#include <cstring>

namespace ln {

namespace {

using Finding = ISupplyLinkHost::PortFinding;

std::string PortName(std::int32_t port) {
    return "COM" + std::to_string(port);
}

bool Absent(const Finding& finding) {
    return finding.kind == SUPPLYLINK_ERROR_PORT_NOT_FOUND && finding.device.empty();
}

std::string Reason(const Finding& finding) {
    switch (finding.kind) {
    case SUPPLYLINK_ERROR_NONE:
        return "a supply answered";
    case SUPPLYLINK_ERROR_NO_DEVICE:
        return "no answer: the port opened, but no supply answered (is it switched on, "
               "connected, and set to the baud rate and address of Config?)";
    case SUPPLYLINK_ERROR_PORT_NOT_FOUND:
        return "not present";
    case SUPPLYLINK_ERROR_PORT_BUSY:
        return "busy: another program holds it (ln4300-scpi, a terminal program or "
               "another LN4300 window); close it and try again";
    case SUPPLYLINK_ERROR_PORT_ACCESS_DENIED:
        return "permission denied: add yourself to the group dialout (sudo usermod -aG "
               "dialout $USER), then log out and in again";
    case SUPPLYLINK_ERROR_PORT_IS_DIRECTORY:
    case SUPPLYLINK_ERROR_PORT_NOT_SERIAL:
        return "not a serial device";
    default:
        break;
    }
    return finding.systemErrno != 0
               ? std::string("cannot be opened: ") + std::strerror(finding.systemErrno)
               : std::string("cannot be opened");
}

} // namespace

bool IsNoSupplyFound(std::int32_t kind) {
    return kind == SUPPLYLINK_ERROR_NO_DEVICE;
}

std::string PortFindingsText(const std::vector<Finding>& findings) {
    std::string text;
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding& finding = findings[i];
        std::string line = PortName(finding.port);
        if (Absent(finding)) {
            std::size_t last = i;
            while (last + 1 < findings.size() && Absent(findings[last + 1]) &&
                   findings[last + 1].port == findings[last].port + 1)
                ++last;
            if (last > i)
                line += " to " + PortName(findings[last].port);
            i = last;
        } else if (!finding.device.empty()) {
            line += " (" + finding.device + ")";
        }
        text += line + ": " + Reason(finding) + "\n";
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

} // namespace ln
