// ln::linkhost::TSupplyLinkX: the desktop program's side of the supply link (the
// control class of the same name inside the library is supplylink::TSupplyLinkX).
// It loads libSupplyLinkProj.so at run time, creates the control, turns its events
// into handlers and its failures into SupplyLinkError, and feeds its event loop
// from Qt's: a socket notifier on the control's event descriptor calls its
// dispatch, so the control's events and timers run on the thread that owns this
// object.
//
// The library is looked for next to the program first, then in the folder the
// build wrote it to, then in the installed library folder. When it cannot be
// loaded the constructor throws SupplyLinkError with a text for the user.
#pragma once

#include "linkhost/SupplyLinkHost.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ISupplyLinkX;
class QSocketNotifier;

namespace ln::linkhost {

class TSupplyLinkX : public ISupplyLinkHost {
public:
    // Shows one of the control's own messages ("No device was found!", an open
    // failure during a port search) and returns when the user has seen it.
    using MessageHandler = std::function<void(const std::string& text)>;

    // showMessage empty: a modal message box (standard error without a
    // QApplication). Throws SupplyLinkError when the library cannot be loaded or
    // the control cannot be created.
    explicit TSupplyLinkX(MessageHandler showMessage = {});
    ~TSupplyLinkX() override;
    TSupplyLinkX(const TSupplyLinkX&) = delete;
    TSupplyLinkX& operator=(const TSupplyLinkX&) = delete;

    // What the program calls.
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
    // the wrapper itself is not the one letting the control go.
    std::function<void()> OnActivate, OnClick, OnCreate, OnDblClick, OnDestroy, OnDeactivate,
        OnPaint;
    std::function<void(std::uint16_t& key)> OnKeyPress;

    // Does the control's pending work now; the socket notifier calls it, and a
    // host without a Qt event loop may call it when EventFd() is readable.
    void Dispatch();
    int EventFd() const;
    // The control itself, for code that binds late (GetIDsOfNames/Invoke).
    ISupplyLinkX* Interface() const { return control_; }

    // Loads the library when needed and runs its registration entry point. The
    // result is not examined and nothing is thrown: a registration that fails
    // shows up at creation.
    static void RegisterLibrary();
    // Where the library is looked for, in order.
    static std::vector<std::string> LibraryCandidates();
    // Replaces that list (empty: back to the default); it counts until a
    // library has been loaded.
    static void SetLibrarySearchPath(std::vector<std::string> candidates);
    // The file that was loaded, "" before a load.
    static std::string LoadedLibraryPath();

private:
    static void EventSink(void* context, std::int32_t dispid, std::uint16_t* key);
    static void MessageHook(void* context, const char* text);
    void Check(std::int32_t result, const char* method);
    std::string Text(const char* method, std::int32_t (*getter)(ISupplyLinkX*, char16_t**));
    void Report(const std::string& text);

    MessageHandler showMessage_;
    ISupplyLinkX* control_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool dispatching_ = false;
    std::deque<std::string> heldMessages_; // raised during a dispatch, shown after it
};

} // namespace ln::linkhost
