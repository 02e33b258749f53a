// TSupplyLinkX: the link control. It owns the serial port, keeps the state the
// supply last reported, builds command frames (sent at once or kept in a numbered
// list), watches for missing replies, searches the ports for the supply and
// reports every reply and every time-out to its host.
//
// Everything runs on the thread that created the object. The serial layer's
// reader and writer threads hand their work over through a queue that the host's
// event loop drains: the host watches EventFd() and calls Dispatch() when it is
// readable. Methods that fail throw LinkError carrying the text for the user and
// the kind of the failure.
#pragma once

#include "LinkEnvironment.h"
#include "LinkFailure.h"
#include "SupplyFrame.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace supplylink {

class LinkError : public KindedError {
public:
    using KindedError::KindedError;
};

// Values filled by GetPowerDatas; OutModel is left as the caller had it and
// LocalKey is the status byte taken as signed 8-bit.
struct PowerDatas {
    double Current = 0, CurrentPreset = 0, Voltage = 0, VoltagePreset = 0, VoltageMax = 0;
    std::int32_t OutState = 0, OutModel = 0, CtrlModel = 0, HighTemp = 0, LocalKey = 0,
                 RegModel = 0;
};

class TSupplyLinkX {
public:
    TSupplyLinkX();
    // Replaces parts of the surroundings (clock, port mapping, line counters).
    explicit TSupplyLinkX(LinkEnvironment environment);
    ~TSupplyLinkX();
    TSupplyLinkX(const TSupplyLinkX&) = delete;
    TSupplyLinkX& operator=(const TSupplyLinkX&) = delete;

    // --- link methods -------------------------------------------------------
    void SetCommPort(std::int32_t value);
    void SetCommBaudRate(std::int32_t value);
    void SetCommStart();
    void SetCommStop();
    void SetCommParity(std::int32_t value);
    void SetPowerAddress(std::int32_t value);
    void SetPowerIsSingle(std::int32_t value);

    // --- prepare-and-store methods (nothing is sent) -------------------------
    void SetPowerCtrlMode(std::int32_t index, std::int32_t value);
    void SetPowerCurrentPreset(std::int32_t index, double value);
    void SetPowerOutputState(std::int32_t index, std::int32_t value);
    void SetPowerReadType(std::int32_t index);
    void SetPowerVoltageMax(std::int32_t index, double value);
    void SetPowerVoltagePreset(std::int32_t index, double value);
    void SetPowerReadData(std::int32_t index);
    void SetPowerLocalKey(std::int32_t index, std::int32_t state);
    void SetPowerStepCount(std::int32_t count); // negative: LinkError, list unchanged
    void SetPowerRunSteps(std::int32_t index);
    void SetPowerReadOutputData();

    // --- state ----------------------------------------------------------------
    void GetPowerDatas(PowerDatas& datas) const;
    double GetPowerCurrent() const;
    double GetPowerCurrentPreset() const;
    double GetPowerVoltage() const;
    double GetPowerVoltagePreset() const;
    double GetPowerVoltageMax() const;
    std::int32_t GetPowerNewDataFlag() const;
    std::int32_t GetPowerOutputState() const;
    std::int32_t GetPowerLocalKey() const;
    std::int32_t GetPowerCtrlMode() const;
    std::int32_t GetPowerCtrlResult() const;
    std::string GetPowerModel() const; // byte string, may hold NULs
    std::string GetPowerVersion() const;
    std::string GetPowerBarCode() const; // always empty
    std::int32_t GetPowerAddress() const;

    // --- face -------------------------------------------------------------------
    bool TransmitLampLit() const; // iLedRectangle1, "T"
    bool ReceiveLampLit() const;  // iLedRectangle2, "R"
    std::string Caption() const;  // StaticText1: "4300", or the last line-error flags

    // --- host integration ---------------------------------------------------------
    // OnReceiveData; raised synchronously from Dispatch().
    void SetReportHandler(std::function<void()> handler);
    // Modal messages ("No device was found!", open failures during a search).
    // Without a hook they go to standard error.
    void SetMessageHook(std::function<void(const std::string&)> hook);
    // The same messages with their kind and errno; replaces SetMessageHook's hook.
    using MessageKindHook = std::function<void(const std::string&, ErrorKind, int error)>;
    void SetMessageKindHook(MessageKindHook hook);
    int EventFd() const;
    void Dispatch();
    // Returns after the first piece of work after which stopAfter() holds;
    // whether work is left (EventLoop::Dispatch).
    bool Dispatch(const std::function<bool()>& stopAfter);

    // --- inspection (diagnostics and tests) ------------------------------------------
    std::string CommPortName() const; // "COM2" until SetCommPort or a search names another
    std::string CommDevice() const;   // the device the port name maps to, "" when none
    int CommBaudRate() const;
    int CommParity() const;
    bool CommOpen() const;
    bool PortFound() const;
    bool Searching() const;     // TimerFindComm running
    bool ReplyWatching() const; // TimerPower running
    const std::vector<Frame>& StepFrames() const;

    // What the last search or SetCommPort found on each port it tried, in order.
    struct PortFinding {
        int Port = 0;
        ErrorKind Kind = ErrorKind::None; // NoDevice: opened, but nothing answered
        int Errno = 0;
        std::string Device;
    };
    const std::vector<PortFinding>& PortFindings() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace supplylink
