// A simulated supply on a pseudo-terminal, served by a thread of its own.
//
//   auto sim = ln::sim::SupplySimulator::Open(options);   // serving from here on
//   open(sim->SlavePath()) ... talk frames ...
//   sim->SetLoad(5.0);                                    // at any time, any thread
//   sim.reset();                                          // stops and removes the link
//
// Every public method is thread-safe.
#pragma once

#include "sim/ElectricalModel.h"
#include "sim/FaultInjector.h"
#include "sim/ReplyTiming.h"
#include "sim/SupplyDevice.h"
#include "sim/TrafficLog.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace ln::sim {

class SimulatorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SimulatorOptions {
    std::string Model;          // a name of the shipped model table; empty: its first
    std::string Version = "10"; // two characters reported with the model
    std::uint8_t Address = 0;
    double LoadOhms = 10.0; // 0 short circuit, ElectricalModel::kOpenCircuit none
    bool StartUnderPcControl = false;
    ElectricalSettings Electrical; // HotPowerW < 0 disables heating; 0 picks 80% of rated
    ReplyTiming Timing;
    FaultSettings Faults;
    std::map<std::uint8_t, std::uint8_t> ForcedResults; // command code -> result byte
    std::string LinkPath;                               // symlink to the slave; empty: none
    LogSink Log;                                        // traffic log lines; empty: no log
    unsigned Seed = 1;                                  // noise and garbage bytes are reproducible
};

// What the supply holds at a moment, for tests and the status command.
struct SimulatorSnapshot {
    DeviceSettings Settings;
    bool OutputOn = false;
    Measurement Output;
    std::uint8_t RegulationMode = 0;
    bool Hot = false;
    double LoadOhms = 0;
    bool Silent = false;
    bool HungUp = false; // the program closed the port and has not reopened it
    std::uint64_t FramesReceived = 0;
    std::uint64_t RepliesWritten = 0;
};

class SupplySimulator {
public:
    // Opens the terminal, creates the link and starts serving. Throws
    // SimulatorError for an unknown model, a bad option or a terminal failure.
    static std::unique_ptr<SupplySimulator> Open(const SimulatorOptions& options);
    ~SupplySimulator();
    SupplySimulator(const SupplySimulator&) = delete;
    SupplySimulator& operator=(const SupplySimulator&) = delete;

    const std::string& SlavePath() const;
    const std::string& LinkPath() const; // empty when none was asked for
    const SimModel& Model() const;
    std::uint8_t Address() const;

    // Ends the serving thread, drops replies not yet written and removes the
    // link. Idempotent; the destructor calls it.
    void Stop();

    // Run-time changes. Invalid values throw SimulatorError and change nothing.
    void SetLoad(double ohms);
    void SetNoise(double counts);
    void SetHotMode(HotMode mode);
    void SetPcControl(bool on);
    void SetFaults(const FaultSettings& faults);
    FaultSettings Faults() const;
    void Silence(Clock::duration period = Clock::duration::zero()); // zero: until Unsilence
    void Unsilence();
    void SetForcedResult(std::uint8_t code, std::optional<std::uint8_t> result);
    // Writes `count` random bytes as a block of their own, spaced like a reply.
    void InjectGarbage(std::size_t count);

    SimulatorSnapshot Snapshot() const;

private:
    class Engine;
    explicit SupplySimulator(std::unique_ptr<Engine> engine);
    std::unique_ptr<Engine> engine_;
};

} // namespace ln::sim
