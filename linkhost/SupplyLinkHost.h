// What the desktop program needs of the supply link: the methods it calls, in
// plain C++ form. ln::linkhost::TSupplyLinkX (SupplyLinkProj_TLB.h) implements it
// on top of the loaded library; tests put a fake in its place. Failures throw
// SupplyLinkError with the control's text. No Qt here: the program's models and
// their tests depend on this interface only.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ln {

class SupplyLinkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ISupplyLinkHost {
public:
    virtual ~ISupplyLinkHost() = default;

    virtual void SetCommPort(std::int32_t value) = 0;
    virtual void SetCommBaudRate(std::int32_t value) = 0;
    virtual void SetCommStart() = 0;
    virtual void SetCommStop() = 0;
    virtual void SetPowerCtrlMode(std::int32_t index, std::int32_t value) = 0;
    virtual void SetPowerCurrentPreset(std::int32_t index, double value) = 0;
    virtual void SetPowerOutputState(std::int32_t index, std::int32_t value) = 0;
    virtual void SetPowerReadType(std::int32_t index) = 0;
    virtual void SetPowerVoltageMax(std::int32_t index, double value) = 0;
    virtual void SetPowerVoltagePreset(std::int32_t index, double value) = 0;
    virtual void SetPowerAddress(std::int32_t value) = 0;
    // OutModel is not written: it keeps what the caller passed in.
    virtual void GetPowerDatas(double& current, double& currentPreset, double& voltage,
                               double& voltagePreset, double& voltageMax, std::int32_t& outState,
                               std::int32_t& outModel, std::int32_t& ctrlModel,
                               std::int32_t& highTemp, std::int32_t& localKey,
                               std::int32_t& regModel) = 0;
    virtual void SetPowerLocalKey(std::int32_t index, std::int32_t state) = 0;
    virtual void SetPowerStepCount(std::int32_t count) = 0;
    virtual void SetPowerRunSteps(std::int32_t index) = 0;
    virtual void SetPowerReadOutputData() = 0;
    virtual std::int32_t GetPowerNewDataFlag() = 0;
    virtual std::int32_t GetPowerCtrlResult() = 0;
    // Byte strings: the supply's single-byte texts, one byte per character.
    virtual std::string GetPowerModel() = 0;
    virtual std::string GetPowerVersion() = 0;
    virtual std::string GetPowerBarCode() = 0;
    virtual void SetPowerIsSingle(std::int32_t value) = 0;

    // Not one of the control's methods but the library's: whether the control
    // holds an open port (it loses it when the device hangs up or an open
    // fails) and whether its port search runs. A link that cannot tell says
    // that its port is open, which keeps the panel's behaviour as it was.
    struct LinkState {
        bool portOpen = true;
        bool searching = false;
    };
    virtual LinkState GetLinkState() { return {}; }

    // What the last port search (or the last SetCommPort) found on each port it
    // tried, in order: kind is the library's SUPPLYLINK_ERROR_* (NONE: the supply
    // answered there; NO_DEVICE: the port opened but nothing answered). A link
    // that cannot tell finds nothing.
    struct PortFinding {
        std::int32_t port = 0;
        std::int32_t kind = 0;
        std::int32_t systemErrno = 0;
        std::string device;
    };
    virtual std::vector<PortFinding> GetPortFindings() { return {}; }

    // The host's OnReceiveData handler; called synchronously from the event loop.
    std::function<void()> OnReceiveData;
};

} // namespace ln
