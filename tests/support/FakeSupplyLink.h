// A stand-in for the supply link that records every call as text and answers
// getters with whatever the test put in it.
#pragma once

#include "SupplyLinkProj/supplylink.h"
#include "common/NumberText.h"
#include "linkhost/SupplyLinkHost.h"

#include <functional>
#include <string>
#include <vector>

namespace ln::test {

struct FakeStatus {
    double Current = 0, CurrentPreset = 0, Voltage = 0, VoltagePreset = 0, VoltageMax = 0;
    std::int32_t OutState = 0, CtrlModel = 0, HighTemp = 0, LocalKey = 0, RegModel = 0;
};

class FakeSupplyLink : public ISupplyLinkHost {
public:
    std::vector<std::string> Calls;
    std::int32_t NewDataFlag = 0;
    std::int32_t CtrlResult = 0;
    FakeStatus Status;
    std::string Model;
    std::string FailWith;           // non-empty: every send throws this
    bool FailureClosesPort = false; // and the port is gone (an adapter pulled mid-write)
    std::string StartFailWith;      // non-empty: opening the port throws this
    LinkState State;
    std::vector<PortFinding> Findings; // not logged: the panel asks on every tick

    std::vector<std::string> TakeCalls() {
        std::vector<std::string> taken;
        taken.swap(Calls);
        return taken;
    }

    void SetCommPort(std::int32_t v) override { Log("SetCommPort", v); }
    void SetCommBaudRate(std::int32_t v) override { Log("SetCommBaudRate", v); }
    void SetCommStart() override {
        Calls.push_back("SetCommStart");
        if (!StartFailWith.empty())
            throw SupplyLinkError(StartFailWith);
    }
    void SetCommStop() override { Calls.push_back("SetCommStop"); }
    void SetPowerCtrlMode(std::int32_t i, std::int32_t v) override {
        Log("SetPowerCtrlMode", i, v);
    }
    void SetPowerCurrentPreset(std::int32_t i, double v) override {
        Log("SetPowerCurrentPreset", i, v);
    }
    void SetPowerOutputState(std::int32_t i, std::int32_t v) override {
        Log("SetPowerOutputState", i, v);
    }
    void SetPowerReadType(std::int32_t i) override { Log("SetPowerReadType", i); }
    void SetPowerVoltageMax(std::int32_t i, double v) override { Log("SetPowerVoltageMax", i, v); }
    void SetPowerVoltagePreset(std::int32_t i, double v) override {
        Log("SetPowerVoltagePreset", i, v);
    }
    void SetPowerAddress(std::int32_t v) override { Log("SetPowerAddress", v); }
    void GetPowerDatas(double& current, double& currentPreset, double& voltage,
                       double& voltagePreset, double& voltageMax, std::int32_t& outState,
                       std::int32_t&, std::int32_t& ctrlModel, std::int32_t& highTemp,
                       std::int32_t& localKey, std::int32_t& regModel) override {
        current = Status.Current;
        currentPreset = Status.CurrentPreset;
        voltage = Status.Voltage;
        voltagePreset = Status.VoltagePreset;
        voltageMax = Status.VoltageMax;
        outState = Status.OutState;
        ctrlModel = Status.CtrlModel;
        highTemp = Status.HighTemp;
        localKey = Status.LocalKey;
        regModel = Status.RegModel;
    }
    void SetPowerLocalKey(std::int32_t i, std::int32_t v) override {
        Log("SetPowerLocalKey", i, v);
    }
    void SetPowerStepCount(std::int32_t n) override { Log("SetPowerStepCount", n); }
    void SetPowerRunSteps(std::int32_t i) override {
        ThrowIfFailing();
        Log("SetPowerRunSteps", i);
    }
    void SetPowerReadOutputData() override {
        ThrowIfFailing();
        Calls.push_back("SetPowerReadOutputData");
    }
    std::int32_t GetPowerNewDataFlag() override { return NewDataFlag; }
    std::int32_t GetPowerCtrlResult() override { return CtrlResult; }
    std::string GetPowerModel() override { return Model; }
    std::string GetPowerVersion() override { return ""; }
    std::string GetPowerBarCode() override { return ""; }
    void SetPowerIsSingle(std::int32_t v) override { Log("SetPowerIsSingle", v); }
    LinkState GetLinkState() override { return State; }
    std::vector<PortFinding> GetPortFindings() override { return Findings; }

private:
    void ThrowIfFailing() {
        if (FailWith.empty())
            return;
        if (FailureClosesPort)
            State.portOpen = false;
        throw SupplyLinkError(FailWith);
    }
    void Log(const char* name, std::int32_t a) {
        Calls.push_back(std::string(name) + "(" + std::to_string(a) + ")");
    }
    void Log(const char* name, std::int32_t a, std::int32_t b) {
        Calls.push_back(std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) +
                        ")");
    }
    void Log(const char* name, std::int32_t a, double b) {
        Calls.push_back(std::string(name) + "(" + std::to_string(a) + "," + FloatToText(b) + ")");
    }
};

// Brings a panel on `link` to polling a recognised 4305A (60 V) under PC control,
// the way a supply does: the first tick asks for the model, its reply names it,
// the next tick asks for the status and its reply reports PC control. `tick` runs
// the panel's poll timer, `deliver` hands it a reply code; status fields the test
// set before stay as they are.
inline void BringUpPolling(FakeSupplyLink& link, const std::function<void()>& tick,
                           const std::function<void(std::int32_t)>& deliver) {
    tick();
    link.Model = "4305A";
    deliver(SUPPLYLINK_REPLY_MODEL);
    link.Status.CtrlModel = 1;
    link.Status.VoltageMax = 60;
    tick();
    deliver(SUPPLYLINK_REPLY_STATUS);
}

} // namespace ln::test
