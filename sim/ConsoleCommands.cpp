#include "sim/ConsoleCommands.h"

#include "sim/ValueText.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

namespace ln::sim {

namespace {

constexpr std::uint64_t kMaxEvery = 1000000;

Clock::duration Millis(double ms) {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::milli>(ms));
}

std::string StatusText(const SimulatorSnapshot& s) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "output %s, %.3f V %.3f A, mode %u, %s%s, set %.3f V %.3f A, max %.3f V, "
                  "local key %u, load %s ohm%s; %llu frame(s) in, %llu reply(s) out",
                  s.OutputOn ? "on" : "off", s.Output.Voltage, s.Output.Current,
                  static_cast<unsigned>(s.RegulationMode),
                  s.Settings.PcControl ? "PC control" : "panel control",
                  s.Hot ? ", over-temperature" : "", s.Settings.VoltagePreset,
                  s.Settings.CurrentPreset, s.Settings.VoltageMax,
                  static_cast<unsigned>(s.Settings.LocalKey),
                  std::isinf(s.LoadOhms) ? "open" : std::to_string(s.LoadOhms).c_str(),
                  s.Silent ? ", silent" : "", static_cast<unsigned long long>(s.FramesReceived),
                  static_cast<unsigned long long>(s.RepliesWritten));
    return text;
}

unsigned Every(const std::string& text) {
    return static_cast<unsigned>(ParseUnsigned(text, 0, kMaxEvery, "K"));
}

bool OnOff(const std::string& text) {
    if (text == "on")
        return true;
    if (text == "off")
        return false;
    throw UsageError("expected on or off, not '" + text + "'");
}

} // namespace

std::string ConsoleHelpText() {
    return R"(Commands:
  load OHMS|open         change the load resistance
  noise COUNTS           measurement noise in mV/mA (0 = none)
  hot on|off|auto        force the over-temperature flag, or follow the power
  pc on|off              take or release PC control as the panel would
  silent on|off|MS       stop answering (for MS milliseconds)
  drop K                 leave every K-th reply unsent (0 = off)
  corrupt K              wrong checksum in every K-th reply
  split K [MS]           every K-th reply in two parts, MS apart
  double K               every K-th reply twice back to back
  garbage-every K [N]    N random bytes in front of every K-th reply
  garbage N              send N random bytes now, as a block of their own
  force CODE RESULT|off  answer a command code with a result byte
  status                 show the supply's state
  quit                   stop the simulator
)";
}

ConsoleReply RunConsoleCommand(SupplySimulator& simulator, const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    ConsoleReply reply;
    if (words.empty())
        return reply;
    const std::string& verb = words[0];
    const auto arg = [&](std::size_t i) -> const std::string& {
        if (i >= words.size())
            throw UsageError(verb + ": missing value (type help)");
        return words[i];
    };
    try {
        FaultSettings faults = simulator.Faults();
        if (verb == "help") {
            reply.text = ConsoleHelpText();
            return reply;
        } else if (verb == "quit" || verb == "exit") {
            reply.quit = true;
        } else if (verb == "status") {
            reply.text = StatusText(simulator.Snapshot());
            return reply;
        } else if (verb == "load") {
            simulator.SetLoad(ParseLoad(arg(1)));
        } else if (verb == "noise") {
            simulator.SetNoise(ParseReal(arg(1), 0, 65535, "the noise"));
        } else if (verb == "hot") {
            const std::string& mode = arg(1);
            if (mode == "auto")
                simulator.SetHotMode(HotMode::Auto);
            else
                simulator.SetHotMode(OnOff(mode) ? HotMode::ForcedOn : HotMode::ForcedOff);
        } else if (verb == "pc") {
            simulator.SetPcControl(OnOff(arg(1)));
        } else if (verb == "silent") {
            const std::string& mode = arg(1);
            if (mode == "on")
                simulator.Silence();
            else if (mode == "off")
                simulator.Unsilence();
            else
                simulator.Silence(Millis(ParseReal(mode, 0, 3600e3, "the silence in ms")));
        } else if (verb == "drop") {
            faults.DropEvery = Every(arg(1));
            simulator.SetFaults(faults);
        } else if (verb == "corrupt") {
            faults.CorruptEvery = Every(arg(1));
            simulator.SetFaults(faults);
        } else if (verb == "split") {
            faults.SplitEvery = Every(arg(1));
            if (words.size() > 2)
                faults.SplitPause = Millis(ParseReal(words[2], 0, 3600e3, "the pause in ms"));
            simulator.SetFaults(faults);
        } else if (verb == "double") {
            faults.DoubleEvery = Every(arg(1));
            simulator.SetFaults(faults);
        } else if (verb == "garbage-every") {
            faults.GarbageEvery = Every(arg(1));
            if (words.size() > 2)
                faults.GarbageBytes = static_cast<unsigned>(ParseUnsigned(words[2], 1, 1000, "N"));
            simulator.SetFaults(faults);
        } else if (verb == "garbage") {
            simulator.InjectGarbage(ParseUnsigned(arg(1), 1, 1000, "N"));
        } else if (verb == "force") {
            const auto code = static_cast<std::uint8_t>(ParseUnsigned(arg(1), 0, 255, "CODE"));
            if (arg(2) == "off")
                simulator.SetForcedResult(code, std::nullopt);
            else
                simulator.SetForcedResult(
                    code, static_cast<std::uint8_t>(ParseUnsigned(arg(2), 0, 255, "RESULT")));
        } else {
            reply.text = "error: unknown command '" + verb + "' (type help)";
            return reply;
        }
    } catch (const std::exception& error) {
        reply.text = std::string("error: ") + error.what();
        reply.quit = false;
        return reply;
    }
    reply.text = "ok";
    return reply;
}

} // namespace ln::sim
