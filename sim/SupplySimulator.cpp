#include "sim/SupplySimulator.h"

#include "sim/FrameAssembler.h"
#include "sim/PseudoTerminal.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace ln::sim {

using namespace supplylink;

namespace {

// A host that keeps sending without reading replies must not grow the queue
// without bound; a real supply would lose such frames too.
constexpr std::size_t kMaxQueuedReplies = 32;
// While the program has the port closed the master reports a hang-up on every
// poll, so the thread looks again at this pace instead of spinning.
constexpr int kHangUpRecheckMs = 20;
constexpr std::size_t kReadBufferSize = 1024;

void CheckLoad(double ohms) {
    if (std::isnan(ohms) || ohms < 0)
        throw SimulatorError("the load must be 0 ohms or more");
}

} // namespace

class SupplySimulator::Engine {
public:
    Engine(const SimulatorOptions& options, const SimModel& model, const ElectricalSettings& el)
        : pty_(options.LinkPath),
          device_(model, options.Version, options.Address, el, options.Seed),
          faults_(options.Faults, options.Seed + 1), timing_(options.Timing),
          log_(Clock::now(), options.Log) {
        device_.Electrical().SetLoad(options.LoadOhms);
        device_.SetPcControl(options.StartUnderPcControl);
        for (const auto& [code, result] : options.ForcedResults)
            device_.SetForcedResult(code, result);
        lastAdvance_ = Clock::now();
        wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wakeFd_ < 0)
            throw SimulatorError(std::string("cannot create a wake-up event: ") +
                                 std::strerror(errno));
    }

    ~Engine() {
        Stop();
        ::close(wakeFd_);
    }

    void Start() {
        log_.Note(Clock::now(), "supply " + device_.Model().Name + " version " + device_.Version() +
                                    " at address " + std::to_string(device_.Address()) + " on " +
                                    pty_.SlavePath());
        thread_ = std::thread([this] { Run(); });
    }

    void Stop() {
        if (thread_.joinable()) {
            stopping_ = true;
            Wake();
            thread_.join();
            log_.Note(Clock::now(), "stopped");
        }
        pty_.RemoveLink();
    }

    void Wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
    }

    PseudoTerminal pty_;
    mutable std::mutex mutex_; // device_, faults_, queue_, counters
    SupplyDevice device_;
    FaultInjector faults_;
    ReplyTiming timing_;
    TrafficLog log_;

    void AdvanceModel(Clock::time_point now) {
        device_.Electrical().Advance(std::chrono::duration<double>(now - lastAdvance_).count());
        lastAdvance_ = now;
    }

    void Enqueue(Clock::time_point received, std::vector<TxChunk> chunks, std::string summary,
                 std::string note) {
        if (queue_.size() >= kMaxQueuedReplies) {
            log_.Note(received, "too many replies waiting, not sent: " + summary);
            return;
        }
        queue_.push_back(
            {received, std::move(chunks), 0, std::nullopt, std::move(summary), std::move(note)});
        Wake();
    }

    SimulatorSnapshot Snapshot() {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto now = Clock::now();
        AdvanceModel(now);
        SimulatorSnapshot snap;
        snap.Settings = device_.Settings();
        const auto& electrical = device_.Electrical();
        snap.OutputOn = electrical.OutputOn();
        snap.Output = electrical.Output();
        snap.RegulationMode = electrical.RegulationMode();
        snap.Hot = electrical.IsHot();
        snap.LoadOhms = electrical.Load();
        snap.Silent = faults_.IsSilent(now);
        snap.HungUp = hungUp_;
        snap.FramesReceived = framesReceived_;
        snap.RepliesWritten = repliesWritten_;
        return snap;
    }

private:
    struct Pending {
        Clock::time_point received;
        std::vector<TxChunk> chunks;
        std::size_t next = 0;
        std::optional<Clock::time_point> due;
        std::string summary;
        std::string note;
    };

    void Run() {
        while (!stopping_) {
            std::optional<Clock::time_point> deadline;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                const auto now = Clock::now();
                TrackHangUp(now);
                if (!hungUp_)
                    WriteDue(now);
                deadline = NextDeadline();
            }
            int timeoutMs = -1;
            if (hungUp_)
                timeoutMs = kHangUpRecheckMs;
            else if (deadline)
                timeoutMs = static_cast<int>(std::max<long long>(
                    0, std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now())
                           .count()));
            pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {pty_.MasterFd(), POLLIN, 0}};
            const int count = hungUp_ ? 1 : 2;
            if (::poll(fds, count, timeoutMs) < 0 && errno != EINTR)
                break;
            if (fds[0].revents & POLLIN) {
                std::uint64_t drained;
                [[maybe_unused]] const ssize_t got = ::read(wakeFd_, &drained, sizeof drained);
            }
            if (count == 2 && (fds[1].revents & POLLIN))
                ReadInput();
            ExpireInput();
        }
    }

    void TrackHangUp(Clock::time_point now) {
        const bool hung = pty_.HungUp();
        if (hung == hungUp_)
            return;
        hungUp_ = hung;
        if (hung) {
            // Replies to a program that closed the port would wait in the terminal
            // and reach the next program that opens it as stale data.
            if (!queue_.empty())
                log_.Note(now, std::to_string(queue_.size()) + " reply(s) not sent");
            queue_.clear();
            assembler_.Reset();
            log_.Note(now, "port closed by the other side; waiting for it to be reopened");
        } else {
            log_.Note(now, "port reopened");
        }
    }

    std::optional<Clock::time_point> NextDeadline() {
        std::optional<Clock::time_point> deadline = assembler_.Deadline();
        if (!queue_.empty()) {
            const auto due = HeadDue();
            if (!deadline || due < *deadline)
                deadline = due;
        }
        return deadline;
    }

    Clock::time_point HeadDue() {
        Pending& head = queue_.front();
        if (!head.due) {
            const TxChunk& chunk = head.chunks[head.next];
            if (head.next == 0)
                head.due = ReplyWriteTime(timing_, head.received, lastWrite_, chunk.bytes.size());
            else
                head.due = lastWrite_.value_or(head.received) + chunk.pauseBefore;
        }
        return *head.due;
    }

    void WriteDue(Clock::time_point now) {
        while (!queue_.empty() && HeadDue() <= now) {
            Pending& head = queue_.front();
            const TxChunk& chunk = head.chunks[head.next];
            // One write per block, so the block reaches the reader as one piece.
            const ssize_t written =
                ::write(pty_.MasterFd(), chunk.bytes.data(), chunk.bytes.size());
            const auto at = Clock::now();
            std::string summary = head.summary;
            if (head.chunks.size() > 1)
                summary += " (part " + std::to_string(head.next + 1) + " of " +
                           std::to_string(head.chunks.size()) + ")";
            if (!head.note.empty())
                summary += " [" + head.note + "]";
            if (written == static_cast<ssize_t>(chunk.bytes.size())) {
                log_.Sent(at, chunk.bytes.data(), chunk.bytes.size(), summary);
            } else {
                log_.Note(at, std::string("write failed (") +
                                  (written < 0 ? std::strerror(errno) : "short write") +
                                  "): " + summary);
            }
            lastWrite_ = at;
            head.due.reset();
            if (++head.next == head.chunks.size()) {
                ++repliesWritten_;
                queue_.pop_front();
            }
        }
    }

    void ReadInput() {
        std::uint8_t buffer[kReadBufferSize];
        for (;;) {
            const ssize_t got = ::read(pty_.MasterFd(), buffer, sizeof buffer);
            if (got <= 0)
                return; // EAGAIN: drained; EIO: hang-up, noticed on the next round
            const auto now = Clock::now();
            AssembledInput input;
            assembler_.Feed(buffer, static_cast<std::size_t>(got), now, input);
            std::lock_guard<std::mutex> lock(mutex_);
            if (!input.discarded.empty())
                log_.Received(now, input.discarded.data(), input.discarded.size(),
                              "not a frame, ignored");
            for (const Frame& frame : input.frames)
                HandleFrame(frame, now);
        }
    }

    void ExpireInput() {
        const auto now = Clock::now();
        const auto dropped = assembler_.Expire(now);
        if (!dropped.empty())
            log_.Received(now, dropped.data(), dropped.size(), "incomplete frame, ignored");
    }

    void HandleFrame(const Frame& frame, Clock::time_point now) {
        ++framesReceived_;
        AdvanceModel(now);
        const HandledFrame handled = device_.Handle(frame);
        const std::string command = DescribeCommand(frame);
        if (handled.verdict == FrameVerdict::OtherAddress) {
            log_.Received(now, frame.data(), frame.size(), command + " - not for this supply");
            return;
        }
        log_.Received(now, frame.data(), frame.size(), command);
        std::string reply = DescribeReply(handled.reply);
        if (handled.forced)
            reply += " (forced)";
        TxPlan plan = faults_.Plan(handled.reply, now);
        if (plan.chunks.empty()) {
            log_.Note(now, "reply not sent (" + plan.note + "): " + reply);
            return;
        }
        Enqueue(now, std::move(plan.chunks), std::move(reply), std::move(plan.note));
    }

    int wakeFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    FrameAssembler assembler_; // serving thread only
    std::deque<Pending> queue_;
    std::optional<Clock::time_point> lastWrite_;
    Clock::time_point lastAdvance_;
    std::atomic<bool> hungUp_{false};
    std::uint64_t framesReceived_ = 0;
    std::uint64_t repliesWritten_ = 0;
};

std::unique_ptr<SupplySimulator> SupplySimulator::Open(const SimulatorOptions& options) {
    const SimModel* model =
        options.Model.empty() ? &ShippedModels().front() : FindShippedModel(options.Model);
    if (!model)
        throw SimulatorError("unknown model '" + options.Model +
                             "'; the model table has: " + ShippedModelNames());
    if (options.Version.empty() || options.Version.size() > 2)
        throw SimulatorError("the version must have 1 or 2 characters");
    CheckLoad(options.LoadOhms);
    if (options.Timing.Baud <= 0)
        throw SimulatorError("the baud rate must be positive");
    ElectricalSettings electrical = options.Electrical;
    if (electrical.HotPowerW == 0)
        electrical.HotPowerW = 0.8 * model->MaxVoltage * model->MaxCurrent;
    try {
        auto engine = std::make_unique<Engine>(options, *model, electrical);
        engine->Start();
        return std::unique_ptr<SupplySimulator>(new SupplySimulator(std::move(engine)));
    } catch (const PseudoTerminalError& error) {
        throw SimulatorError(error.what());
    }
}

SupplySimulator::SupplySimulator(std::unique_ptr<Engine> engine) : engine_(std::move(engine)) {}

SupplySimulator::~SupplySimulator() {
    Stop();
}

const std::string& SupplySimulator::SlavePath() const {
    return engine_->pty_.SlavePath();
}
const std::string& SupplySimulator::LinkPath() const {
    return engine_->pty_.LinkPath();
}
const SimModel& SupplySimulator::Model() const {
    return engine_->device_.Model();
}
std::uint8_t SupplySimulator::Address() const {
    return engine_->device_.Address();
}

void SupplySimulator::Stop() {
    engine_->Stop();
}

void SupplySimulator::SetLoad(double ohms) {
    CheckLoad(ohms);
    std::lock_guard<std::mutex> lock(engine_->mutex_);
    engine_->AdvanceModel(Clock::now());
    engine_->device_.Electrical().SetLoad(ohms);
}

void SupplySimulator::SetNoise(double counts) {
    if (std::isnan(counts) || counts < 0)
        throw SimulatorError("the noise must be 0 or more");
    std::lock_guard<std::mutex> lock(engine_->mutex_);
    engine_->device_.Electrical().SetNoise(counts);
}

void SupplySimulator::SetHotMode(HotMode mode) {
    std::lock_guard<std::mutex> lock(engine_->mutex_);
    engine_->device_.Electrical().SetHotMode(mode);
}

void SupplySimulator::SetPcControl(bool on) {
    std::lock_guard<std::mutex> lock(engine_->mutex_);
    engine_->device_.SetPcControl(on);
}

void SupplySimulator::SetFaults(const FaultSettings& faults) {
    std::lock_guard<std::mutex> lock(engine_->mutex_);
    engine_->faults_.SetSettings(faults);
}

FaultSettings SupplySimulator::Faults() const {
    std::lock_guard<std::mutex> lock(engine_->mutex_);
    return engine_->faults_.Settings();
}

void SupplySimulator::Silence(Clock::duration period) {
    std::lock_guard<std::mutex> lock(engine_->mutex_);
    engine_->faults_.Silence(Clock::now(), period);
}

void SupplySimulator::Unsilence() {
    std::lock_guard<std::mutex> lock(engine_->mutex_);
    engine_->faults_.Unsilence();
}

void SupplySimulator::SetForcedResult(std::uint8_t code, std::optional<std::uint8_t> result) {
    std::lock_guard<std::mutex> lock(engine_->mutex_);
    engine_->device_.SetForcedResult(code, result);
}

void SupplySimulator::InjectGarbage(std::size_t count) {
    if (count == 0)
        return;
    std::lock_guard<std::mutex> lock(engine_->mutex_);
    auto bytes = engine_->faults_.Garbage(count);
    std::vector<TxChunk> chunks{{std::move(bytes), {}}};
    engine_->Enqueue(Clock::now(), std::move(chunks), "noise bytes", "injected");
}

SimulatorSnapshot SupplySimulator::Snapshot() const {
    return engine_->Snapshot();
}

} // namespace ln::sim
