#include "core/SupplyLinkClient.h"

#include "core/LinkLibrary.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace ln::core {
namespace {

void ToStandardError(const std::string& text) {
    std::cerr << text << std::endl;
}

} // namespace

SupplyLinkClient::SupplyLinkClient(MessageHandler showMessage)
    : SupplyLinkClient(KindMessageHandler(
          [show = showMessage ? std::move(showMessage) : MessageHandler(&ToStandardError)](
              const std::string& text, std::int32_t) { show(text); })) {}

SupplyLinkClient::SupplyLinkClient(KindMessageHandler showMessage)
    : showMessage_(showMessage ? std::move(showMessage)
                               : KindMessageHandler([](const std::string& text, std::int32_t) {
                                     ToStandardError(text);
                                 })) {
    library_ = &LoadLinkLibrary();
    Check(library_->create(&control_), "SupplyLinkX_Create");
    library_->setEventSink(control_, &SupplyLinkClient::EventSink, this);
    library_->setMessageHook(control_, &SupplyLinkClient::MessageHook, this);
}

SupplyLinkClient::~SupplyLinkClient() {
    const LinkLibrary& library = *library_;
    // Disconnected first: the handlers belong to an object that is going away.
    library.setEventSink(control_, nullptr, nullptr);
    library.setMessageHook(control_, nullptr, nullptr);
    control_->Release();
}

void SupplyLinkClient::Dispatch() {
    DispatchControl();
    ShowHeldMessages();
}

void SupplyLinkClient::DispatchControl() {
    dispatching_ = true;
    library_->dispatch(control_);
    dispatching_ = false;
}

void SupplyLinkClient::ShowHeldMessages() {
    while (!heldMessages_.empty()) {
        const auto [text, kind] = std::move(heldMessages_.front());
        heldMessages_.pop_front();
        Report(text, kind);
    }
}

std::vector<ISupplyLinkHost::PortFinding> SupplyLinkClient::GetPortFindings() {
    std::vector<PortFinding> findings;
    if (library_->getPortFindings == nullptr)
        return findings;
    std::int32_t count = 0;
    Check(library_->getPortFindings(control_, nullptr, 0, &count), "SupplyLinkX_GetPortFindings");
    std::vector<SupplyLinkPortFinding> raw(static_cast<std::size_t>(std::max(count, 0)));
    Check(library_->getPortFindings(control_, raw.data(), static_cast<std::int32_t>(raw.size()),
                                    &count),
          "SupplyLinkX_GetPortFindings");
    raw.resize(std::min(raw.size(), static_cast<std::size_t>(std::max(count, 0))));
    for (const SupplyLinkPortFinding& f : raw)
        findings.push_back({f.Port, f.Kind, f.SystemErrno, f.Device});
    return findings;
}

ISupplyLinkHost::LinkState SupplyLinkClient::GetLinkState() {
    std::int32_t flags = 0;
    Check(library_->getLinkState(control_, &flags), "SupplyLinkX_GetLinkState");
    LinkState state;
    state.portOpen = (flags & SUPPLYLINK_STATE_PORT_OPEN) != 0;
    state.searching = (flags & SUPPLYLINK_STATE_SEARCHING) != 0;
    return state;
}

int SupplyLinkClient::EventFd() const {
    return library_->eventFd(control_);
}

void SupplyLinkClient::EventSink(void* context, std::int32_t dispid, std::uint16_t* key) {
    auto* self = static_cast<SupplyLinkClient*>(context);
    const std::function<void()>* handler = nullptr;
    switch (dispid) {
    case DISPID_SupplyLinkX_OnActivate:
        handler = &self->OnActivate;
        break;
    case DISPID_SupplyLinkX_OnClick:
        handler = &self->OnClick;
        break;
    case DISPID_SupplyLinkX_OnCreate:
        handler = &self->OnCreate;
        break;
    case DISPID_SupplyLinkX_OnDblClick:
        handler = &self->OnDblClick;
        break;
    case DISPID_SupplyLinkX_OnDestroy:
        handler = &self->OnDestroy;
        break;
    case DISPID_SupplyLinkX_OnDeactivate:
        handler = &self->OnDeactivate;
        break;
    case DISPID_SupplyLinkX_OnPaint:
        handler = &self->OnPaint;
        break;
    case DISPID_SupplyLinkX_OnReceiveData:
        handler = &self->OnReceiveData;
        break;
    default:
        break;
    }
    // Nothing may be thrown back into the library; a failure in a handler is
    // shown the way the control's own messages are.
    try {
        if (dispid == DISPID_SupplyLinkX_OnKeyPress) {
            if (key && self->OnKeyPress)
                self->OnKeyPress(*key);
        } else if (handler && *handler) {
            (*handler)();
        }
    } catch (const std::exception& e) {
        self->Report(e.what(), SUPPLYLINK_ERROR_FAILED);
    } catch (...) {
        self->Report("Unknown error in a supply link event handler", SUPPLYLINK_ERROR_FAILED);
    }
}

void SupplyLinkClient::MessageHook(void* context, const char* text, std::int32_t kind,
                                   std::int32_t) {
    auto* self = static_cast<SupplyLinkClient*>(context);
    if (self->dispatching_)
        self->heldMessages_.emplace_back(text ? text : "", kind);
    else
        self->Report(text ? text : "", kind);
}

void SupplyLinkClient::Report(const std::string& text, std::int32_t kind) {
    try {
        showMessage_(text, kind);
    } catch (...) {
        std::cerr << text << std::endl;
    }
}

void SupplyLinkClient::Check(std::int32_t result, const char* method) {
    if (result >= 0)
        return;
    const LinkLibrary& library = *library_;
    BSTR description = nullptr;
    std::string text;
    if (library.getErrorInfo(&description) == S_OK && description)
        text = NarrowText(library, description);
    library.freeString(description);
    if (text.empty()) {
        char code[16];
        std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(result));
        text = std::string(method) + " failed (error 0x" + code + ")";
    }
    throw SupplyLinkError(text);
}

std::string SupplyLinkClient::Text(const char* method,
                                   std::int32_t (*getter)(ISupplyLinkX*, char16_t**)) {
    BSTR value = nullptr;
    Check(getter(control_, &value), method);
    const LinkLibrary& library = *library_;
    std::string bytes = NarrowText(library, value);
    library.freeString(value);
    return bytes;
}

void SupplyLinkClient::SetCommPort(std::int32_t value) {
    Check(control_->SetCommPort(value), "SetCommPort");
}
void SupplyLinkClient::SetCommBaudRate(std::int32_t value) {
    Check(control_->SetCommBaudRate(value), "SetCommBaudRate");
}
void SupplyLinkClient::SetCommStart() {
    Check(control_->SetCommStart(), "SetCommStart");
}
void SupplyLinkClient::SetCommStop() {
    Check(control_->SetCommStop(), "SetCommStop");
}
void SupplyLinkClient::SetPowerCtrlMode(std::int32_t index, std::int32_t value) {
    Check(control_->SetPowerCtrlMode(index, value), "SetPowerCtrlMode");
}
void SupplyLinkClient::SetPowerCurrentPreset(std::int32_t index, double value) {
    Check(control_->SetPowerCurrentPreset(index, value), "SetPowerCurrentPreset");
}
void SupplyLinkClient::SetPowerOutputState(std::int32_t index, std::int32_t value) {
    Check(control_->SetPowerOutputState(index, value), "SetPowerOutputState");
}
void SupplyLinkClient::SetPowerReadType(std::int32_t index) {
    Check(control_->SetPowerReadType(index), "SetPowerReadType");
}
void SupplyLinkClient::SetPowerVoltageMax(std::int32_t index, double value) {
    Check(control_->SetPowerVoltageMax(index, value), "SetPowerVoltageMax");
}
void SupplyLinkClient::SetPowerVoltagePreset(std::int32_t index, double value) {
    Check(control_->SetPowerVoltagePreset(index, value), "SetPowerVoltagePreset");
}
void SupplyLinkClient::SetPowerAddress(std::int32_t value) {
    Check(control_->SetPowerAddress(value), "SetPowerAddress");
}
void SupplyLinkClient::GetPowerDatas(double& current, double& currentPreset, double& voltage,
                                     double& voltagePreset, double& voltageMax,
                                     std::int32_t& outState, std::int32_t& outModel,
                                     std::int32_t& ctrlModel, std::int32_t& highTemp,
                                     std::int32_t& localKey, std::int32_t& regModel) {
    Check(control_->GetPowerDatas(&current, &currentPreset, &voltage, &voltagePreset, &voltageMax,
                                  &outState, &outModel, &ctrlModel, &highTemp, &localKey,
                                  &regModel),
          "GetPowerDatas");
}
void SupplyLinkClient::SetPowerLocalKey(std::int32_t index, std::int32_t state) {
    Check(control_->SetPowerLocalKey(index, state), "SetPowerLocalKey");
}
void SupplyLinkClient::SetPowerStepCount(std::int32_t count) {
    Check(control_->SetPowerStepCount(count), "SetPowerStepCount");
}
void SupplyLinkClient::SetPowerRunSteps(std::int32_t index) {
    Check(control_->SetPowerRunSteps(index), "SetPowerRunSteps");
}
void SupplyLinkClient::SetPowerReadOutputData() {
    Check(control_->SetPowerReadOutputData(), "SetPowerReadOutputData");
}
std::int32_t SupplyLinkClient::GetPowerNewDataFlag() {
    std::int32_t value = 0;
    Check(control_->GetPowerNewDataFlag(&value), "GetPowerNewDataFlag");
    return value;
}
std::int32_t SupplyLinkClient::GetPowerCtrlResult() {
    std::int32_t value = 0;
    Check(control_->GetPowerCtrlResult(&value), "GetPowerCtrlResult");
    return value;
}
std::string SupplyLinkClient::GetPowerModel() {
    return Text("GetPowerModel", control_->Vtbl()->GetPowerModel);
}
std::string SupplyLinkClient::GetPowerVersion() {
    return Text("GetPowerVersion", control_->Vtbl()->GetPowerVersion);
}
std::string SupplyLinkClient::GetPowerBarCode() {
    return Text("GetPowerBarCode", control_->Vtbl()->GetPowerBarCode);
}
void SupplyLinkClient::SetPowerIsSingle(std::int32_t value) {
    Check(control_->SetPowerIsSingle(value), "SetPowerIsSingle");
}

void SupplyLinkClient::SetPowerReadData(std::int32_t index) {
    Check(control_->SetPowerReadData(index), "SetPowerReadData");
}
void SupplyLinkClient::SetCommParity(std::int32_t value) {
    Check(control_->SetCommParity(value), "SetCommParity");
}

#define LN_SUPPLYLINK_GETTER(Type, Name)                                                           \
    Type SupplyLinkClient::Name() {                                                                \
        Type value{};                                                                              \
        Check(control_->Name(&value), #Name);                                                      \
        return value;                                                                              \
    }
LN_SUPPLYLINK_GETTER(double, GetPowerCurrent)
LN_SUPPLYLINK_GETTER(double, GetPowerCurrentPreset)
LN_SUPPLYLINK_GETTER(double, GetPowerVoltage)
LN_SUPPLYLINK_GETTER(double, GetPowerVoltagePreset)
LN_SUPPLYLINK_GETTER(double, GetPowerVoltageMax)
LN_SUPPLYLINK_GETTER(std::int32_t, GetPowerOutputState)
LN_SUPPLYLINK_GETTER(std::int32_t, GetPowerLocalKey)
LN_SUPPLYLINK_GETTER(std::int32_t, GetPowerCtrlMode)
LN_SUPPLYLINK_GETTER(std::int32_t, GetPowerAddress)
#undef LN_SUPPLYLINK_GETTER

} // namespace ln::core
