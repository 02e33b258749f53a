// ln::core::SupplyLinkClient: the one C++ client of the library's public C ABI.
// Every front end reaches a supply through it: the desktop program (whose Qt
// host, ln::linkhost::TSupplyLinkX, only adds a socket notifier and message
// boxes), the SCPI server and the command-line tool, and headless runs.
//
// It loads the library at run time (LinkLibrary.h), creates one control,
// turns the control's events into handlers and its failures into
// SupplyLinkError with the control's text. It owns no thread and no loop: the
// owner watches EventFd() and calls Dispatch() when it is readable, so events
// and handlers run on the owner's thread (the control is apartment-threaded).
// Several clients may live on one thread, each with its own descriptor; see
// core/Loop.h.
#pragma once

#include "linkhost/SupplyLinkHost.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct ISupplyLinkX;

namespace ln::core {

struct LinkLibrary;

class SupplyLinkClient : public ISupplyLinkHost {
public:
    // Receives one of the control's own messages ("No device was found!", an
    // open failure during a port search). Never called from inside the
    // library's dispatch: messages raised there wait until it is over, because
    // a handler that blocks (a message box) would otherwise hold the control's
    // timers and events for as long as it does.
    using MessageHandler = std::function<void(const std::string& text)>;
    // The same with the message's kind (SUPPLYLINK_ERROR_*), for a front end
    // that says more about some of them ("No device was found!" is NO_DEVICE).
    using KindMessageHandler = std::function<void(const std::string& text, std::int32_t kind)>;

    // showMessage empty: standard error. Throws SupplyLinkError when the
    // library cannot be loaded or the control cannot be created.
    explicit SupplyLinkClient(MessageHandler showMessage = {});
    explicit SupplyLinkClient(KindMessageHandler showMessage);
    ~SupplyLinkClient() override;
    SupplyLinkClient(const SupplyLinkClient&) = delete;
    SupplyLinkClient& operator=(const SupplyLinkClient&) = delete;

    // The methods the program's logic calls (ISupplyLinkHost).
    void SetCommPort(std::int32_t value) override;
    void SetCommBaudRate(std::int32_t value) override;
    void SetCommStart() override;
    void SetCommStop() override;
    void SetPowerCtrlMode(std::int32_t index, std::int32_t value) override;
    void SetPowerCurrentPreset(std::int32_t index, double value) override;
    void SetPowerOutputState(std::int32_t index, std::int32_t value) override;
    void SetPowerReadType(std::int32_t index) override;
    void SetPowerVoltageMax(std::int32_t index, double value) override;
    void SetPowerVoltagePreset(std::int32_t index, double value) override;
    void SetPowerAddress(std::int32_t value) override;
    void GetPowerDatas(double& current, double& currentPreset, double& voltage,
                       double& voltagePreset, double& voltageMax, std::int32_t& outState,
                       std::int32_t& outModel, std::int32_t& ctrlModel, std::int32_t& highTemp,
                       std::int32_t& localKey, std::int32_t& regModel) override;
    void SetPowerLocalKey(std::int32_t index, std::int32_t state) override;
    void SetPowerStepCount(std::int32_t count) override;
    void SetPowerRunSteps(std::int32_t index) override;
    void SetPowerReadOutputData() override;
    std::int32_t GetPowerNewDataFlag() override;
    std::int32_t GetPowerCtrlResult() override;
    std::string GetPowerModel() override;
    std::string GetPowerVersion() override;
    std::string GetPowerBarCode() override;
    void SetPowerIsSingle(std::int32_t value) override;
    LinkState GetLinkState() override;
    // Nothing from a library without port findings.
    std::vector<PortFinding> GetPortFindings() override;

    // The rest of the control's methods.
    void SetPowerReadData(std::int32_t index);
    void SetCommParity(std::int32_t value);
    double GetPowerCurrent();
    double GetPowerCurrentPreset();
    double GetPowerVoltage();
    double GetPowerVoltagePreset();
    double GetPowerVoltageMax();
    std::int32_t GetPowerOutputState();
    std::int32_t GetPowerLocalKey();
    std::int32_t GetPowerCtrlMode();
    std::int32_t GetPowerAddress();

    // The other eight events (OnReceiveData is the host interface's). The
    // control has no visible face, so only OnDestroy can come, and only while
    // the client itself is not the one letting the control go.
    std::function<void()> OnActivate, OnClick, OnCreate, OnDblClick, OnDestroy, OnDeactivate,
        OnPaint;
    std::function<void(std::uint16_t& key)> OnKeyPress;

    // Readable while the control has work (received data, its timers).
    int EventFd() const;
    // Does the control's pending work now, raising its events, then passes on
    // the messages held meanwhile. Never blocks (but a message handler may).
    virtual void Dispatch();
    // The control itself, for code that binds late (GetIDsOfNames/Invoke).
    ISupplyLinkX* Interface() const { return control_; }

protected:
    // Dispatch in two halves, for hosts that must do something in between
    // (the Qt host re-arms its notifier before a message box opens).
    void DispatchControl();
    void ShowHeldMessages();

private:
    static void EventSink(void* context, std::int32_t dispid, std::uint16_t* key);
    static void MessageHook(void* context, const char* text, std::int32_t kind, std::int32_t);
    void Check(std::int32_t result, const char* method);
    std::string Text(const char* method, std::int32_t (*getter)(ISupplyLinkX*, char16_t**));
    void Report(const std::string& text, std::int32_t kind);

    KindMessageHandler showMessage_;
    const LinkLibrary* library_ = nullptr; // loaded for good: outlives every client
    ISupplyLinkX* control_ = nullptr;
    bool dispatching_ = false;
    // Raised during a dispatch, shown after it.
    std::deque<std::pair<std::string, std::int32_t>> heldMessages_;
};

} // namespace ln::core
