#include "linkhost/SupplyLinkProj_TLB.h"

#include "SupplyLinkProj/supplylink.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QSocketNotifier>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <iostream>
#include <mutex>

namespace ln::linkhost {
namespace {

// The library's entry points, resolved once per process. The library stays
// loaded for the life of the program: controls may be created again after a
// configuration change, and unloading buys nothing.
struct LinkLibrary {
    std::string path;
    decltype(&SupplyLinkX_Create) create = nullptr;
    decltype(&SupplyLinkX_SetEventSink) setEventSink = nullptr;
    decltype(&SupplyLinkX_EventFd) eventFd = nullptr;
    decltype(&SupplyLinkX_Dispatch) dispatch = nullptr;
    decltype(&SupplyLinkX_SetMessageHook) setMessageHook = nullptr;
    decltype(&SupplyLinkX_GetLinkState) getLinkState = nullptr;
    decltype(&SupplyLink_GetErrorInfo) getErrorInfo = nullptr;
    decltype(&SupplyLink_FreeString) freeString = nullptr;
    decltype(&SupplyLink_StringLen) stringLen = nullptr;
    decltype(&DllRegisterServer) registerServer = nullptr;
};

std::mutex gLoadMutex;
LinkLibrary gLibrary;                 // filled once, under gLoadMutex
std::vector<std::string> gSearchPath; // replaces the default list when not empty

bool FileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

template <typename F> bool Resolve(void* handle, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(handle, name));
    return function != nullptr;
}

// Where the library is looked for; the caller holds gLoadMutex.
std::vector<std::string> CandidatesLocked() {
    if (!gSearchPath.empty())
        return gSearchPath;
    std::vector<std::string> folders;
    if (QCoreApplication::instance())
        folders.push_back(QCoreApplication::applicationDirPath().toStdString());
#ifdef LN_SUPPLYLINK_BUILD_LIBDIR
    folders.push_back(LN_SUPPLYLINK_BUILD_LIBDIR);
#endif
#ifdef LN_SUPPLYLINK_INSTALL_LIBDIR
    folders.push_back(LN_SUPPLYLINK_INSTALL_LIBDIR);
#endif
    std::vector<std::string> candidates;
    for (const std::string& folder : folders) {
        candidates.push_back(folder + "/" SUPPLYLINK_LIBRARY_NAME);
        candidates.push_back(folder + "/libSupplyLinkProj.so");
    }
    return candidates;
}

const LinkLibrary& LoadLibrary() {
    std::lock_guard<std::mutex> lock(gLoadMutex);
    if (!gLibrary.path.empty())
        return gLibrary;
    std::string reasons;
    const std::vector<std::string> candidates = CandidatesLocked();
    for (const std::string& candidate : candidates) {
        if (!FileExists(candidate))
            continue;
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            reasons += std::string("\n") + dlerror();
            continue;
        }
        LinkLibrary library;
        library.path = candidate;
        if (!Resolve(handle, "SupplyLinkX_Create", library.create) ||
            !Resolve(handle, "SupplyLinkX_SetEventSink", library.setEventSink) ||
            !Resolve(handle, "SupplyLinkX_EventFd", library.eventFd) ||
            !Resolve(handle, "SupplyLinkX_Dispatch", library.dispatch) ||
            !Resolve(handle, "SupplyLinkX_SetMessageHook", library.setMessageHook) ||
            !Resolve(handle, "SupplyLinkX_GetLinkState", library.getLinkState) ||
            !Resolve(handle, "SupplyLink_GetErrorInfo", library.getErrorInfo) ||
            !Resolve(handle, "SupplyLink_FreeString", library.freeString) ||
            !Resolve(handle, "SupplyLink_StringLen", library.stringLen) ||
            !Resolve(handle, "DllRegisterServer", library.registerServer)) {
            reasons += "\n" + candidate + " is not a supply link library (" + dlerror() + ")";
            dlclose(handle);
            continue;
        }
        gLibrary = library;
        return gLibrary;
    }
    if (reasons.empty()) {
        reasons = "\nIt was looked for in:";
        for (const std::string& candidate : candidates)
            reasons += "\n" + candidate;
    }
    throw SupplyLinkError(
        "The supply link library " SUPPLYLINK_LIBRARY_NAME " could not be loaded." + reasons);
}

// The control's texts are single-byte: one character per byte.
std::string Narrow(const LinkLibrary& library, BSTR text) {
    std::string bytes;
    const std::uint32_t length = library.stringLen(text);
    bytes.reserve(length);
    for (std::uint32_t i = 0; i < length; ++i)
        bytes.push_back(text[i] <= 0xFF ? static_cast<char>(text[i]) : '?');
    return bytes;
}

void ShowControlMessage(const std::string& text) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(),
                        QString::fromStdString(text), QMessageBox::Ok);
        box.exec();
    } else {
        std::cerr << text << std::endl;
    }
}

} // namespace

void TSupplyLinkX::SetLibrarySearchPath(std::vector<std::string> candidates) {
    std::lock_guard<std::mutex> lock(gLoadMutex);
    gSearchPath = std::move(candidates);
}

std::vector<std::string> TSupplyLinkX::LibraryCandidates() {
    // The path may be replaced from another thread while a load reads it.
    std::lock_guard<std::mutex> lock(gLoadMutex);
    return CandidatesLocked();
}

std::string TSupplyLinkX::LoadedLibraryPath() {
    std::lock_guard<std::mutex> lock(gLoadMutex);
    return gLibrary.path;
}

void TSupplyLinkX::RegisterLibrary() {
    try {
        LoadLibrary().registerServer();
    } catch (const SupplyLinkError&) {
        // Creation will say what is wrong.
    }
}

TSupplyLinkX::TSupplyLinkX(MessageHandler showMessage)
    : showMessage_(showMessage ? std::move(showMessage) : MessageHandler(&ShowControlMessage)) {
    const LinkLibrary& library = LoadLibrary();
    Check(library.create(&control_), "SupplyLinkX_Create");
    library.setEventSink(control_, &TSupplyLinkX::EventSink, this);
    library.setMessageHook(control_, &TSupplyLinkX::MessageHook, this);
    if (QCoreApplication::instance()) {
        notifier_ =
            std::make_unique<QSocketNotifier>(library.eventFd(control_), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Dispatch(); });
    }
}

TSupplyLinkX::~TSupplyLinkX() {
    notifier_.reset();
    const LinkLibrary& library = gLibrary;
    // Disconnected first: the handlers belong to an object that is going away.
    library.setEventSink(control_, nullptr, nullptr);
    library.setMessageHook(control_, nullptr, nullptr);
    control_->Release();
}

void TSupplyLinkX::Dispatch() {
    // A message box shown from inside the dispatch runs a nested event loop;
    // the notifier stays quiet until this dispatch is over.
    if (notifier_)
        notifier_->setEnabled(false);
    dispatching_ = true;
    gLibrary.dispatch(control_);
    dispatching_ = false;
    if (notifier_)
        notifier_->setEnabled(true);
    // The control's own messages wait until here: a box shown inside the
    // dispatch would hold the control's timers and events for as long as it is
    // open, and a search restarted meanwhile could never find the supply.
    while (!heldMessages_.empty()) {
        const std::string text = std::move(heldMessages_.front());
        heldMessages_.pop_front();
        Report(text);
    }
}

ISupplyLinkHost::LinkState TSupplyLinkX::GetLinkState() {
    std::int32_t flags = 0;
    Check(gLibrary.getLinkState(control_, &flags), "SupplyLinkX_GetLinkState");
    LinkState state;
    state.portOpen = (flags & SUPPLYLINK_STATE_PORT_OPEN) != 0;
    state.searching = (flags & SUPPLYLINK_STATE_SEARCHING) != 0;
    return state;
}

int TSupplyLinkX::EventFd() const {
    return gLibrary.eventFd(control_);
}

void TSupplyLinkX::EventSink(void* context, std::int32_t dispid, std::uint16_t* key) {
    auto* self = static_cast<TSupplyLinkX*>(context);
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
    // shown the way the program shows every error.
    try {
        if (dispid == DISPID_SupplyLinkX_OnKeyPress) {
            if (key && self->OnKeyPress)
                self->OnKeyPress(*key);
        } else if (handler && *handler) {
            (*handler)();
        }
    } catch (const std::exception& e) {
        self->Report(e.what());
    } catch (...) {
        self->Report("Unknown error in a supply link event handler");
    }
}

void TSupplyLinkX::MessageHook(void* context, const char* text) {
    auto* self = static_cast<TSupplyLinkX*>(context);
    if (self->dispatching_)
        self->heldMessages_.emplace_back(text ? text : "");
    else
        self->Report(text ? text : "");
}

void TSupplyLinkX::Report(const std::string& text) {
    try {
        showMessage_(text);
    } catch (...) {
        std::cerr << text << std::endl;
    }
}

void TSupplyLinkX::Check(std::int32_t result, const char* method) {
    if (result >= 0)
        return;
    const LinkLibrary& library = gLibrary;
    BSTR description = nullptr;
    std::string text;
    if (library.getErrorInfo(&description) == S_OK && description)
        text = Narrow(library, description);
    library.freeString(description);
    if (text.empty()) {
        char code[16];
        std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(result));
        text = std::string(method) + " failed (error 0x" + code + ")";
    }
    throw SupplyLinkError(text);
}

std::string TSupplyLinkX::Text(const char* method,
                               std::int32_t (*getter)(ISupplyLinkX*, char16_t**)) {
    BSTR value = nullptr;
    Check(getter(control_, &value), method);
    std::string bytes = Narrow(gLibrary, value);
    gLibrary.freeString(value);
    return bytes;
}

void TSupplyLinkX::SetCommPort(std::int32_t value) {
    Check(control_->SetCommPort(value), "SetCommPort");
}
void TSupplyLinkX::SetCommBaudRate(std::int32_t value) {
    Check(control_->SetCommBaudRate(value), "SetCommBaudRate");
}
void TSupplyLinkX::SetCommStart() {
    Check(control_->SetCommStart(), "SetCommStart");
}
void TSupplyLinkX::SetCommStop() {
    Check(control_->SetCommStop(), "SetCommStop");
}
void TSupplyLinkX::SetPowerCtrlMode(std::int32_t index, std::int32_t value) {
    Check(control_->SetPowerCtrlMode(index, value), "SetPowerCtrlMode");
}
void TSupplyLinkX::SetPowerCurrentPreset(std::int32_t index, double value) {
    Check(control_->SetPowerCurrentPreset(index, value), "SetPowerCurrentPreset");
}
void TSupplyLinkX::SetPowerOutputState(std::int32_t index, std::int32_t value) {
    Check(control_->SetPowerOutputState(index, value), "SetPowerOutputState");
}
void TSupplyLinkX::SetPowerReadType(std::int32_t index) {
    Check(control_->SetPowerReadType(index), "SetPowerReadType");
}
void TSupplyLinkX::SetPowerVoltageMax(std::int32_t index, double value) {
    Check(control_->SetPowerVoltageMax(index, value), "SetPowerVoltageMax");
}
void TSupplyLinkX::SetPowerVoltagePreset(std::int32_t index, double value) {
    Check(control_->SetPowerVoltagePreset(index, value), "SetPowerVoltagePreset");
}
void TSupplyLinkX::SetPowerAddress(std::int32_t value) {
    Check(control_->SetPowerAddress(value), "SetPowerAddress");
}
void TSupplyLinkX::GetPowerDatas(double& current, double& currentPreset, double& voltage,
                                 double& voltagePreset, double& voltageMax, std::int32_t& outState,
                                 std::int32_t& outModel, std::int32_t& ctrlModel,
                                 std::int32_t& highTemp, std::int32_t& localKey,
                                 std::int32_t& regModel) {
    Check(control_->GetPowerDatas(&current, &currentPreset, &voltage, &voltagePreset, &voltageMax,
                                  &outState, &outModel, &ctrlModel, &highTemp, &localKey,
                                  &regModel),
          "GetPowerDatas");
}
void TSupplyLinkX::SetPowerLocalKey(std::int32_t index, std::int32_t state) {
    Check(control_->SetPowerLocalKey(index, state), "SetPowerLocalKey");
}
void TSupplyLinkX::SetPowerStepCount(std::int32_t count) {
    Check(control_->SetPowerStepCount(count), "SetPowerStepCount");
}
void TSupplyLinkX::SetPowerRunSteps(std::int32_t index) {
    Check(control_->SetPowerRunSteps(index), "SetPowerRunSteps");
}
void TSupplyLinkX::SetPowerReadOutputData() {
    Check(control_->SetPowerReadOutputData(), "SetPowerReadOutputData");
}
std::int32_t TSupplyLinkX::GetPowerNewDataFlag() {
    std::int32_t value = 0;
    Check(control_->GetPowerNewDataFlag(&value), "GetPowerNewDataFlag");
    return value;
}
std::int32_t TSupplyLinkX::GetPowerCtrlResult() {
    std::int32_t value = 0;
    Check(control_->GetPowerCtrlResult(&value), "GetPowerCtrlResult");
    return value;
}
std::string TSupplyLinkX::GetPowerModel() {
    return Text("GetPowerModel", control_->Vtbl()->GetPowerModel);
}
std::string TSupplyLinkX::GetPowerVersion() {
    return Text("GetPowerVersion", control_->Vtbl()->GetPowerVersion);
}
std::string TSupplyLinkX::GetPowerBarCode() {
    return Text("GetPowerBarCode", control_->Vtbl()->GetPowerBarCode);
}
void TSupplyLinkX::SetPowerIsSingle(std::int32_t value) {
    Check(control_->SetPowerIsSingle(value), "SetPowerIsSingle");
}

void TSupplyLinkX::SetPowerReadData(std::int32_t index) {
    Check(control_->SetPowerReadData(index), "SetPowerReadData");
}
void TSupplyLinkX::SetCommParity(std::int32_t value) {
    Check(control_->SetCommParity(value), "SetCommParity");
}

#define LN_SUPPLYLINK_GETTER(Type, Name)                                                           \
    Type TSupplyLinkX::Name() {                                                                    \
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

} // namespace ln::linkhost
