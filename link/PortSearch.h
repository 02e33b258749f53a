// The schedule of the port search. The search runs on a 250 ms timer; each tick
// asks this class what to do next. Every port gets four ticks: open it, ask the
// supply for its model twice, close it again. A port that does not pass the probe
// skips its remaining ticks, so an absent port costs one tick instead of four.
// After the last port the next tick gives up.
//
// Kept as they are on purpose, because hosts and users rely on them:
// - The search names the port "Com<n>" while the probe and SetCommPort's probe
//   form "COM<n>"; CommPortName() shows which of the two set it last.
// - The probe takes the port number as an 8-bit number: SetCommPort(257) names
//   "Com257" but probes port 1.
// - SetCommPort(0) names "Com0" and probes nothing (no port 0 exists), so a
//   following SetCommStart does nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace supplylink {

class PortSearch {
public:
    static constexpr std::chrono::milliseconds kTickInterval{250};
    static constexpr int kTicksPerPort = 4;
    static constexpr int kPortsSearched = 10; // COM1 to COM10
    // The tick after this one gives up (10.25 s with every port present).
    static constexpr int kLastTick = kTicksPerPort * kPortsSearched;

    enum class Action {
        OpenPort, // probe the port and open it when it passes
        AskModel, // send a read-model request to whatever port is open
        ClosePort,
        GiveUp,
    };
    struct Step {
        Action action;
        int port; // 1-based; 0 with GiveUp
    };

    // Back to before the first tick: the next tick opens COM1.
    void Restart() { tick_ = 0; }
    Step NextTick();
    // The port of the last OpenPort step did not pass the probe: the next tick
    // goes on with the next port.
    void SkipRestOfPort();
    int Tick() const { return tick_; }

    // The name the search gives the control's port ("Com3").
    static std::string SearchPortName(int port) { return "Com" + std::to_string(port); }
    // The name the probe forms ("COM3").
    static std::string ProbePortName(int port) { return "COM" + std::to_string(port); }

private:
    std::uint8_t tick_ = 0;
};

} // namespace supplylink
