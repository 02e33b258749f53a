#include "SupplyLinkImpl.h"

#include "EventLoop.h"
#include "PortNames.h"
#include "PortProbe.h"
#include "PortSearch.h"
#include "SerialPort.h"
#include "Trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

namespace supplylink {

namespace {

constexpr std::chrono::milliseconds kReplyWatchInterval{1000};
constexpr std::uint8_t kMissLimit = 2;
constexpr const char* kDefaultCaption = "4300";
constexpr const char* kNoDevice = "No device was found!";
// A prepared list this long is already far beyond any batch a host sends; the
// limit keeps a wild count from taking the machine's memory.
constexpr std::int32_t kMaxStepCount = 1 << 20;

// What a probe found, with the errno that tells it, for messages and the trace.
struct ProbeFinding {
    const char* text;
    ErrorKind kind;
    int error;
};

ProbeFinding Finding(ProbeResult result, int openError) {
    switch (result) {
    case ProbeResult::Available:
        return {"available", ErrorKind::None, 0};
    case ProbeResult::Absent:
        return {"absent", ErrorKind::PortNotFound, openError};
    case ProbeResult::NoPermission:
        return {"no permission", ErrorKind::PortAccessDenied, openError};
    case ProbeResult::Busy:
        return {"busy", ErrorKind::PortBusy, openError != 0 ? openError : EBUSY};
    case ProbeResult::NotTerminal:
        return {"not a serial device", ErrorKind::PortNotSerial, ENOTTY};
    case ProbeResult::Directory:
        return {"a directory", ErrorKind::PortIsDirectory, EISDIR};
    case ProbeResult::OpenFailed:
        break;
    }
    return {"cannot be opened", ErrorKind::PortOpenFailed, openError};
}

} // namespace

struct TSupplyLinkX::Impl {
    explicit Impl(LinkEnvironment environment);
    ~Impl();

    // --- internal operations -------------------------------------------------
    void Prepare(const Frame& frame) { TxFrame = frame; }
    void Store(std::int32_t index);
    // Both throw LinkError when the frame could not be queued; the reply watch
    // and the lamps follow their rules all the same.
    void SendNow();
    void SendStep(std::int32_t index);
    void ThrowIfNotQueued(SerialPort::WriteResult result) const;
    // "serial port COM1 (/dev/ttyUSB0)", for failure texts.
    std::string PortDescription() const;
    // CommPortName as the user reads port names ("COM1"; the search says "Com1").
    std::string UpperPortName() const {
        const int number = PortNumberOf(CommPortName);
        return number < 0 ? CommPortName : PortSearch::ProbePortName(number);
    }
    bool Probe(std::uint8_t port);
    // The host's handlers run on a copy: a handler may replace itself.
    void Report() {
        if (const auto handler = reportHandler)
            handler();
    }
    void ShowMessage(const std::string& text, ErrorKind kind, int error) {
        if (trace::On())
            trace::Line("message: " + text);
        if (const auto hook = messageHook)
            hook(text, kind, error);
        else
            std::fprintf(stderr, "%s\n", text.c_str());
    }
    void ShowSearchMessage(const std::string& text, ErrorKind kind, int error);
    void OpenComm(); // throws LinkError
    void CloseComm() { CommPower.Close(); }
    std::string DeviceOf(const std::string& portName) const {
        const int number = PortNumberOf(portName);
        return number < 0 ? std::string() : resolvePort(number);
    }

    // --- handlers -------------------------------------------------------------
    void CommPowerReceiveData(const SerialPort::Block& block);
    void CommPowerReceiveError(std::uint32_t flags);
    void CommPowerHangup(std::uint64_t hungSession);
    void TimerPowerTimer();
    void TimerFindCommTimer();

    LinkEnvironment environment;
    std::function<std::string(int)> resolvePort;
    std::function<void()> reportHandler;
    MessageKindHook messageHook;

    // --- owned parts -------------------------------------------------------------
    EventLoop loop;
    SerialPort CommPower;
    std::string CommPortName = "COM2";
    std::string openedName; // CommPortName at the last successful open
    EventLoop::TimerId TimerPower = 0;
    EventLoop::TimerId TimerFindComm = 0;
    EventLoop::DeadlineId BlockQuiet = 0; // the received block's quiet time
    bool iLedRectangle1 = false;
    bool iLedRectangle2 = false;
    std::string StaticText1 = kDefaultCaption;
    // What the search has told the user during this outage. A search that the
    // host restarts while the supply stays away (every few seconds) says each
    // thing once; a received block or the host choosing a port starts afresh,
    // and so does the first search after the host stopped the port itself: a
    // host does that when its user asks for the supply anew.
    std::set<std::string> searchMessagesShown;
    bool stoppedByHost = false;
    // Kept for the host to say why no supply was found, port by port.
    std::vector<TSupplyLinkX::PortFinding> portFindings;

    // --- state -------------------------------------------------------------------
    PortSearch FindTick; // where the search is: the tick count and what it means
    std::int32_t IsSingle = 1;
    std::uint8_t Address = 0;
    std::uint8_t CtrlResult = 0;
    std::uint8_t CtrlModel = 0;
    double Current = 0;
    double CurrentPreset = 0;
    bool PortFound = false;
    bool isHot = false;
    std::int32_t NewDataFlag = SUPPLYLINK_REPLY_NONE;
    bool isPowerOn = false;
    std::uint8_t LocalKey = 0;
    std::string PowerType;
    std::string ProductID;
    std::uint8_t RegModel = 0;
    std::uint8_t MissCount = 0;
    std::vector<Frame> StepFrames;
    std::string Version;
    double Voltage = 0;
    double VoltageMax = 0;
    double VoltagePreset = 0;
    Frame TxFrame{};
};

TSupplyLinkX::Impl::Impl(LinkEnvironment env)
    : environment(std::move(env)), resolvePort(environment.resolvePort), loop(environment.clock),
      CommPower(SerialPort::Handlers{
                    [this](SerialPort::Block block) {
                        loop.Post([this, data = std::move(block)] { CommPowerReceiveData(data); });
                    },
                    [this](std::uint32_t flags) {
                        loop.Post([this, flags] { CommPowerReceiveError(flags); });
                    },
                    [this](std::uint64_t hungSession) {
                        loop.Post([this, hungSession] { CommPowerHangup(hungSession); });
                    },
                    [this](std::chrono::steady_clock::time_point quietEnd) {
                        loop.SetDeadline(BlockQuiet, quietEnd);
                    }},
                environment.readLineCounters) {
    if (!resolvePort)
        resolvePort = ResolvePortDevice;
    // The loop waits out a reply's quiet time, so the reader thread wakes once
    // per reply and the host once, when the reply is complete.
    BlockQuiet = loop.AddDeadline([this] {
        SerialPort::Block block;
        if (CommPower.TakeQuietBlock(block))
            CommPowerReceiveData(block);
    });
    TimerPower = loop.AddTimer(kReplyWatchInterval, [this] { TimerPowerTimer(); });
    TimerFindComm = loop.AddTimer(PortSearch::kTickInterval, [this] { TimerFindCommTimer(); });
}

TSupplyLinkX::Impl::~Impl() {
    CommPower.Close();
}

void TSupplyLinkX::Impl::Store(std::int32_t index) {
    // A plain failure, not a range error: hosts have always been told E_FAIL here.
    if (index < 0 || static_cast<std::size_t>(index) >= StepFrames.size())
        throw LinkError("Step " + std::to_string(index) + " is outside the prepared list of " +
                        std::to_string(StepFrames.size()) + " steps");
    StepFrames[static_cast<std::size_t>(index)] = TxFrame;
}

void TSupplyLinkX::Impl::SendNow() {
    const SerialPort::WriteResult result = CommPower.Write(TxFrame.data(), TxFrame.size());
    loop.StartTimer(TimerPower);
    if (PortFound)
        iLedRectangle1 = true;
    ThrowIfNotQueued(result);
}

void TSupplyLinkX::Impl::SendStep(std::int32_t index) {
    iLedRectangle1 = true;
    // A step outside the list sends nothing and is no failure: hosts step
    // through lists they have just shrunk.
    if (index < 0 || static_cast<std::size_t>(index) >= StepFrames.size())
        return;
    const Frame& frame = StepFrames[static_cast<std::size_t>(index)];
    const SerialPort::WriteResult result = CommPower.Write(frame.data(), frame.size());
    loop.StartTimer(TimerPower);
    ThrowIfNotQueued(result);
}

void TSupplyLinkX::Impl::ThrowIfNotQueued(SerialPort::WriteResult result) const {
    switch (result) {
    case SerialPort::WriteResult::Queued:
    case SerialPort::WriteResult::NothingToSend:
        return;
    case SerialPort::WriteResult::NotOpen:
        throw LinkError("The " + PortDescription() + " is not open", ErrorKind::PortNotOpen);
    case SerialPort::WriteResult::QueueFull:
        throw LinkError("The " + PortDescription() +
                            " does not take the data: " + std::to_string(CommPower.QueuedBytes()) +
                            " bytes are still waiting to be sent",
                        ErrorKind::WriteQueueFull);
    case SerialPort::WriteResult::WriteFailed:
        throw LinkError("Writing to the " + PortDescription() +
                            " failed: " + std::strerror(CommPower.LastWriteError()),
                        ErrorKind::WriteFailed, CommPower.LastWriteError());
    }
}

std::string TSupplyLinkX::Impl::PortDescription() const {
    std::string text = "serial port " + UpperPortName();
    // The device last opened under this name, or the one the name maps to now
    // (an unplugged adapter's device is gone from the mapping).
    const std::string device =
        openedName == CommPortName ? CommPower.Device() : DeviceOf(CommPortName);
    if (!device.empty())
        text += " (" + device + ")";
    return text;
}

bool TSupplyLinkX::Impl::Probe(std::uint8_t port) {
    PortFound = false;
    const std::string device = resolvePort(port);
    int openError = 0;
    const ProbeResult result = ProbePortDevice(device, &openError);
    const ProbeFinding finding = Finding(result, openError);
    portFindings.push_back({port, finding.kind, finding.error, device});
    if (trace::On())
        trace::Line("probe " + PortSearch::ProbePortName(port) + " " +
                    (device.empty() ? std::string("(no device)") : device) + ": " + finding.text +
                    (finding.error != 0 ? ", " + ErrnoText(finding.error) : std::string()));
    const std::string message =
        ProbeMessage(result, device, PortSearch::ProbePortName(port), openError);
    if (!message.empty()) {
        if (loop.TimerRunning(TimerFindComm))
            ShowSearchMessage(message, finding.kind, finding.error);
        else // the host chose this port: always worth saying
            ShowMessage(message, finding.kind, finding.error);
    }
    PortFound = result == ProbeResult::Available;
    return PortFound;
}

void TSupplyLinkX::Impl::ShowSearchMessage(const std::string& text, ErrorKind kind, int error) {
    if (searchMessagesShown.insert(text).second)
        ShowMessage(text, kind, error);
}

void TSupplyLinkX::Impl::OpenComm() {
    CommPower.SetDevice(DeviceOf(CommPortName));
    try {
        CommPower.Open();
        openedName = CommPortName;
    } catch (const SerialError& error) {
        throw LinkError(error.what(), error.Kind(), error.Errno());
    }
}

void TSupplyLinkX::Impl::CommPowerReceiveError(std::uint32_t flags) {
    if (trace::On()) {
        char text[32];
        std::snprintf(text, sizeof text, "line errors 0x%04X", static_cast<unsigned>(flags));
        trace::Line(text);
    }
    StaticText1 = std::to_string(flags);
}

void TSupplyLinkX::Impl::CommPowerHangup(std::uint64_t hungSession) {
    // A hang-up of an earlier session must not close the port opened since.
    if (hungSession != CommPower.OpenCount())
        return;
    if (trace::On())
        trace::Line("hang-up " + CommPower.Device());
    CommPower.Close(); // releases the device so that it can be found again
}

void TSupplyLinkX::Impl::CommPowerReceiveData(const SerialPort::Block& block) {
    if (trace::On())
        trace::Bytes("rx", block.data(), block.size());
    loop.StopTimer(TimerFindComm);
    searchMessagesShown.clear();
    iLedRectangle2 = true;
    NewDataFlag = SUPPLYLINK_REPLY_NONE;
    MissCount = 0;
    if (block.size() != kFrameSize)
        return;
    if (IsValidFrame(block.data(), block.size())) {
        const DecodedFrame decoded = DecodeFrame(block.data());
        switch (decoded.kind) {
        case DecodedFrame::Kind::CommandResult:
            CtrlResult = decoded.CtrlResult;
            break;
        case DecodedFrame::Kind::Status:
            Current = decoded.status.Current;
            Voltage = decoded.status.Voltage;
            CurrentPreset = decoded.status.CurrentPreset;
            VoltageMax = decoded.status.VoltageMax;
            VoltagePreset = decoded.status.VoltagePreset;
            LocalKey = decoded.status.LocalKey;
            isPowerOn = decoded.status.isPowerOn();
            isHot = decoded.status.isHot();
            RegModel = decoded.status.RegModel();
            CtrlModel = decoded.status.CtrlModel();
            break;
        case DecodedFrame::Kind::Model:
            PowerType = decoded.model.PowerType;
            Version = decoded.model.Version;
            break;
        case DecodedFrame::Kind::Other:
            break;
        }
        NewDataFlag = decoded.code;
    }
    Report();
}

void TSupplyLinkX::Impl::TimerPowerTimer() {
    iLedRectangle1 = false;
    iLedRectangle2 = false;
    if (!PortFound)
        return;
    ++MissCount;
    if (MissCount > kMissLimit) {
        MissCount = 0;
        if (trace::On())
            trace::Line("reply time-out");
        NewDataFlag = SUPPLYLINK_REPLY_TIMEOUT;
        Report();
    }
}

void TSupplyLinkX::Impl::TimerFindCommTimer() {
    const PortSearch::Step step = FindTick.NextTick();
    switch (step.action) {
    case PortSearch::Action::GiveUp:
        // Stopped before the report, so a host that runs a nested loop from its
        // handler cannot see a second give-up.
        loop.StopTimer(TimerFindComm);
        if (trace::On())
            trace::Line("search gives up");
        NewDataFlag = SUPPLYLINK_REPLY_TIMEOUT;
        Report();
        ShowSearchMessage(kNoDevice, ErrorKind::NoDevice, 0);
        break;
    case PortSearch::Action::OpenPort:
        CommPortName = PortSearch::SearchPortName(step.port);
        if (trace::On())
            trace::Line("search " + PortSearch::ProbePortName(step.port));
        if (Probe(static_cast<std::uint8_t>(step.port))) {
            try {
                OpenComm();
            } catch (const LinkError& error) {
                portFindings.back().Kind = error.Kind();
                portFindings.back().Errno = error.Errno();
                ShowSearchMessage(error.what(), error.Kind(), error.Errno());
            }
        } else {
            FindTick.SkipRestOfPort();
        }
        break;
    case PortSearch::Action::AskModel:
        if (trace::On())
            trace::Line("search asks " + UpperPortName() + " for the model");
        Prepare(BuildQuery(Address, cmdReadModel));
        try {
            SendNow();
        } catch (const LinkError&) {
            // The port did not open (already said) or does not drain; the
            // search goes on either way.
        }
        break;
    case PortSearch::Action::ClosePort:
        // The search closes only a port on which no supply answered the model request.
        if (!portFindings.empty() && portFindings.back().Kind == ErrorKind::None)
            portFindings.back().Kind = ErrorKind::NoDevice;
        if (trace::On())
            trace::Line("search closes " + UpperPortName());
        CloseComm();
        break;
    }
}

// ---------------------------------------------------------------------------

TSupplyLinkX::TSupplyLinkX() : TSupplyLinkX(LinkEnvironment{}) {}

TSupplyLinkX::TSupplyLinkX(LinkEnvironment environment)
    : impl_(std::make_unique<Impl>(std::move(environment))) {}

TSupplyLinkX::~TSupplyLinkX() = default;

void TSupplyLinkX::SetCommPort(std::int32_t value) {
    impl_->searchMessagesShown.clear();
    impl_->portFindings.clear();
    impl_->CommPortName = PortSearch::SearchPortName(value);
    impl_->Probe(static_cast<std::uint8_t>(value));
}

void TSupplyLinkX::SetCommBaudRate(std::int32_t value) {
    try {
        impl_->CommPower.SetBaudRate(value);
    } catch (const SerialError& error) {
        throw LinkError(error.what(), error.Kind(), error.Errno());
    }
}

void TSupplyLinkX::SetCommStart() {
    if (!impl_->PortFound)
        return;
    impl_->loop.StartTimer(impl_->TimerPower);
    impl_->CloseComm();
    impl_->NewDataFlag = SUPPLYLINK_REPLY_NONE;
    impl_->OpenComm();
}

void TSupplyLinkX::SetCommStop() {
    impl_->stoppedByHost = true;
    impl_->loop.StopTimer(impl_->TimerPower);
    impl_->CloseComm();
}

void TSupplyLinkX::SetCommParity(std::int32_t value) {
    impl_->CommPower.SetParity(static_cast<std::uint8_t>(value));
}

void TSupplyLinkX::SetPowerAddress(std::int32_t value) {
    impl_->Address = static_cast<std::uint8_t>(value);
    impl_->FindTick.Restart();
    if (impl_->IsSingle > 1) {
        if (trace::On())
            trace::Line("search starts for address " + std::to_string(impl_->Address));
        if (impl_->stoppedByHost)
            impl_->searchMessagesShown.clear();
        impl_->stoppedByHost = false;
        impl_->portFindings.clear();
        impl_->loop.StartTimer(impl_->TimerFindComm);
    }
}

void TSupplyLinkX::SetPowerIsSingle(std::int32_t value) {
    impl_->IsSingle = value;
}

void TSupplyLinkX::SetPowerCtrlMode(std::int32_t index, std::int32_t value) {
    impl_->Prepare(BuildByteCommand(impl_->Address, cmdCtrlMode, value));
    impl_->Store(index);
}

void TSupplyLinkX::SetPowerCurrentPreset(std::int32_t index, double value) {
    impl_->Prepare(BuildValueCommand(impl_->Address, cmdCurrentPreset, value));
    impl_->Store(index);
}

void TSupplyLinkX::SetPowerOutputState(std::int32_t index, std::int32_t value) {
    impl_->Prepare(BuildByteCommand(impl_->Address, cmdOutputState, value));
    impl_->Store(index);
}

void TSupplyLinkX::SetPowerReadType(std::int32_t index) {
    impl_->Prepare(BuildQuery(impl_->Address, cmdReadModel));
    impl_->Store(index);
}

void TSupplyLinkX::SetPowerVoltageMax(std::int32_t index, double value) {
    impl_->Prepare(BuildValueCommand(impl_->Address, cmdVoltageMax, value));
    impl_->Store(index);
}

void TSupplyLinkX::SetPowerVoltagePreset(std::int32_t index, double value) {
    impl_->Prepare(BuildValueCommand(impl_->Address, cmdVoltagePreset, value));
    impl_->Store(index);
}

void TSupplyLinkX::SetPowerReadData(std::int32_t index) {
    impl_->Prepare(BuildQuery(impl_->Address, cmdReadStatus));
    impl_->Store(index);
}

void TSupplyLinkX::SetPowerLocalKey(std::int32_t index, std::int32_t state) {
    impl_->Prepare(BuildByteCommand(impl_->Address, cmdLocalKey, state));
    impl_->Store(index);
}

void TSupplyLinkX::SetPowerStepCount(std::int32_t count) {
    if (count < 0)
        throw LinkError("The step count cannot be negative (" + std::to_string(count) + ")",
                        ErrorKind::Range);
    if (count > kMaxStepCount)
        throw LinkError("The step count " + std::to_string(count) + " exceeds the limit of " +
                            std::to_string(kMaxStepCount),
                        ErrorKind::Range);
    impl_->StepFrames.resize(static_cast<std::size_t>(count), Frame{});
}

void TSupplyLinkX::SetPowerRunSteps(std::int32_t index) {
    impl_->SendStep(index);
}

void TSupplyLinkX::SetPowerReadOutputData() {
    impl_->Prepare(BuildQuery(impl_->Address, cmdReadStatus));
    impl_->SendNow();
}

void TSupplyLinkX::GetPowerDatas(PowerDatas& datas) const {
    const Impl& s = *impl_;
    datas.Current = s.Current;
    datas.CurrentPreset = s.CurrentPreset;
    datas.Voltage = s.Voltage;
    datas.VoltagePreset = s.VoltagePreset;
    datas.VoltageMax = s.VoltageMax;
    datas.OutState = s.isPowerOn ? 1 : 0;
    datas.CtrlModel = s.CtrlModel;
    datas.HighTemp = s.isHot ? 1 : 0;
    // Handed out as a signed byte here, unlike GetPowerLocalKey: hosts have
    // always received 128-255 as negative values from this call.
    datas.LocalKey = static_cast<std::int8_t>(s.LocalKey);
    datas.RegModel = s.RegModel;
}

double TSupplyLinkX::GetPowerCurrent() const {
    return impl_->Current;
}
double TSupplyLinkX::GetPowerCurrentPreset() const {
    return impl_->CurrentPreset;
}
double TSupplyLinkX::GetPowerVoltage() const {
    return impl_->Voltage;
}
double TSupplyLinkX::GetPowerVoltagePreset() const {
    return impl_->VoltagePreset;
}
double TSupplyLinkX::GetPowerVoltageMax() const {
    return impl_->VoltageMax;
}
std::int32_t TSupplyLinkX::GetPowerNewDataFlag() const {
    return impl_->NewDataFlag;
}
std::int32_t TSupplyLinkX::GetPowerOutputState() const {
    return impl_->isPowerOn ? 1 : 0;
}
std::int32_t TSupplyLinkX::GetPowerLocalKey() const {
    return impl_->LocalKey;
}
std::int32_t TSupplyLinkX::GetPowerCtrlMode() const {
    return impl_->CtrlModel;
}
std::int32_t TSupplyLinkX::GetPowerCtrlResult() const {
    return impl_->CtrlResult;
}
std::string TSupplyLinkX::GetPowerModel() const {
    return impl_->PowerType;
}
std::string TSupplyLinkX::GetPowerVersion() const {
    return impl_->Version;
}
std::string TSupplyLinkX::GetPowerBarCode() const {
    return impl_->ProductID;
}
std::int32_t TSupplyLinkX::GetPowerAddress() const {
    return impl_->Address;
}

bool TSupplyLinkX::TransmitLampLit() const {
    return impl_->iLedRectangle1;
}
bool TSupplyLinkX::ReceiveLampLit() const {
    return impl_->iLedRectangle2;
}
std::string TSupplyLinkX::Caption() const {
    return impl_->StaticText1;
}

void TSupplyLinkX::SetReportHandler(std::function<void()> handler) {
    impl_->reportHandler = std::move(handler);
}

void TSupplyLinkX::SetMessageHook(std::function<void(const std::string&)> hook) {
    if (hook)
        impl_->messageHook = [hook = std::move(hook)](const std::string& text, ErrorKind, int) {
            hook(text);
        };
    else
        impl_->messageHook = nullptr;
}

void TSupplyLinkX::SetMessageKindHook(MessageKindHook hook) {
    impl_->messageHook = std::move(hook);
}

int TSupplyLinkX::EventFd() const {
    return impl_->loop.Fd();
}
void TSupplyLinkX::Dispatch() {
    impl_->loop.Dispatch();
}
bool TSupplyLinkX::Dispatch(const std::function<bool()>& stopAfter) {
    return impl_->loop.Dispatch(stopAfter);
}

std::string TSupplyLinkX::CommPortName() const {
    return impl_->CommPortName;
}
std::string TSupplyLinkX::CommDevice() const {
    return impl_->DeviceOf(impl_->CommPortName);
}
int TSupplyLinkX::CommBaudRate() const {
    return impl_->CommPower.BaudRate();
}
int TSupplyLinkX::CommParity() const {
    return impl_->CommPower.Parity();
}
bool TSupplyLinkX::CommOpen() const {
    return impl_->CommPower.IsOpen();
}
bool TSupplyLinkX::PortFound() const {
    return impl_->PortFound;
}
bool TSupplyLinkX::Searching() const {
    return impl_->loop.TimerRunning(impl_->TimerFindComm);
}
bool TSupplyLinkX::ReplyWatching() const {
    return impl_->loop.TimerRunning(impl_->TimerPower);
}
const std::vector<Frame>& TSupplyLinkX::StepFrames() const {
    return impl_->StepFrames;
}

const std::vector<TSupplyLinkX::PortFinding>& TSupplyLinkX::PortFindings() const {
    return impl_->portFindings;
}

} // namespace supplylink
