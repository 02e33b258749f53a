#include "sim/CommandLine.h"

#include <chrono>
#include <functional>
#include <map>

namespace ln::sim {

namespace {

using std::chrono::milliseconds;

constexpr double kMaxMs = 3600.0 * 1000.0;
constexpr std::uint64_t kMaxEvery = 1000000;

Clock::duration Millis(double ms) {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::milli>(ms));
}

unsigned Every(const std::string& text, const std::string& option) {
    return static_cast<unsigned>(ParseUnsigned(text, 0, kMaxEvery, option));
}

std::pair<std::uint8_t, std::uint8_t> ParseForcedResult(const std::string& text) {
    const auto sign = text.find('=');
    if (sign == std::string::npos)
        throw UsageError("--force-result wants CODE=RESULT, for example 0x23=0xA0, not '" + text +
                         "'");
    return {static_cast<std::uint8_t>(
                ParseUnsigned(text.substr(0, sign), 0, 255, "--force-result's command code")),
            static_cast<std::uint8_t>(
                ParseUnsigned(text.substr(sign + 1), 0, 255, "--force-result's result byte"))};
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    SimulatorOptions& o = line.Options;
    using Handler = std::function<void(const std::string&)>;
    const std::map<std::string, Handler> withValue = {
        {"--model", [&](const std::string& v) { o.Model = v; }},
        {"--model-version", [&](const std::string& v) { o.Version = v; }},
        {"--address",
         [&](const std::string& v) {
             o.Address = static_cast<std::uint8_t>(ParseUnsigned(v, 0, 255, "--address"));
         }},
        {"--baud",
         [&](const std::string& v) {
             o.Timing.Baud = static_cast<int>(ParseUnsigned(v, 50, 4000000, "--baud"));
         }},
        {"--load", [&](const std::string& v) { o.LoadOhms = ParseLoad(v); }},
        {"--delay",
         [&](const std::string& v) {
             o.Timing.ReplyDelay = Millis(ParseReal(v, 0, kMaxMs, "--delay"));
         }},
        {"--gap",
         [&](const std::string& v) {
             o.Timing.MinSilence = Millis(ParseReal(v, 0, kMaxMs, "--gap"));
         }},
        {"--slew",
         [&](const std::string& v) {
             o.Electrical.SlewTimeConstantS = ParseReal(v, 0, kMaxMs, "--slew") / 1000.0;
         }},
        {"--noise",
         [&](const std::string& v) {
             o.Electrical.NoiseCounts = ParseReal(v, 0, 65535, "--noise");
         }},
        {"--hot-power",
         [&](const std::string& v) {
             o.Electrical.HotPowerW = v == "off" ? -1 : ParseReal(v, 0, 1e9, "--hot-power");
         }},
        {"--hot-after",
         [&](const std::string& v) {
             o.Electrical.HotAfterS = ParseReal(v, 0, 1e6, "--hot-after");
         }},
        {"--link", [&](const std::string& v) { o.LinkPath = v; }},
        {"--log", [&](const std::string& v) { line.LogPath = v; }},
        {"--seed",
         [&](const std::string& v) {
             o.Seed = static_cast<unsigned>(ParseUnsigned(v, 0, 0xFFFFFFFFu, "--seed"));
         }},
        {"--silent-after",
         [&](const std::string& v) {
             o.Faults.SilentAfter = ParseUnsigned(v, 0, UINT64_MAX, "--silent-after");
             o.Faults.SilentAfterSet = true;
         }},
        {"--silent-for",
         [&](const std::string& v) {
             o.Faults.SilentFor = Millis(ParseReal(v, 0, kMaxMs, "--silent-for"));
         }},
        {"--drop-every",
         [&](const std::string& v) { o.Faults.DropEvery = Every(v, "--drop-every"); }},
        {"--corrupt-every",
         [&](const std::string& v) { o.Faults.CorruptEvery = Every(v, "--corrupt-every"); }},
        {"--split-every",
         [&](const std::string& v) { o.Faults.SplitEvery = Every(v, "--split-every"); }},
        {"--split-pause",
         [&](const std::string& v) {
             o.Faults.SplitPause = Millis(ParseReal(v, 0, kMaxMs, "--split-pause"));
         }},
        {"--double-every",
         [&](const std::string& v) { o.Faults.DoubleEvery = Every(v, "--double-every"); }},
        {"--garbage-every",
         [&](const std::string& v) { o.Faults.GarbageEvery = Every(v, "--garbage-every"); }},
        {"--garbage-bytes",
         [&](const std::string& v) {
             o.Faults.GarbageBytes =
                 static_cast<unsigned>(ParseUnsigned(v, 1, 1000, "--garbage-bytes"));
         }},
        {"--force-result",
         [&](const std::string& v) {
             const auto [code, result] = ParseForcedResult(v);
             o.ForcedResults[code] = result;
         }},
    };
    const std::map<std::string, std::function<void()>> flags = {
        {"--pc-control", [&] { o.StartUnderPcControl = true; }},
        {"--no-log", [&] { line.LogPath.clear(); }},
        {"--list-models", [&] { line.ListModels = true; }},
        {"--version", [&] { line.Version = true; }},
        {"--help", [&] { line.Help = true; }},
        {"-h", [&] { line.Help = true; }},
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        if (const auto sign = name.find('=');
            name.rfind("--", 0) == 0 && sign != std::string::npos) {
            value = name.substr(sign + 1);
            name.resize(sign);
        }
        if (const auto flag = flags.find(name); flag != flags.end()) {
            if (value)
                throw UsageError(name + " takes no value");
            flag->second();
            continue;
        }
        const auto option = withValue.find(name);
        if (option == withValue.end())
            throw UsageError("unknown option '" + args[i] + "' (see --help)");
        if (!value) {
            if (i + 1 >= args.size())
                throw UsageError(name + " needs a value");
            value = args[++i];
        }
        option->second(*value);
    }
    return line;
}

std::string UsageText() {
    return R"(Usage: ln4300-sim [options]

A simulated LN4300 supply on a pseudo-terminal. Prints the terminal's path on
the first line of standard output, then serves until SIGINT or SIGTERM. Point
the program at it with SUPPLYLINK_COM1=<path> (or the --link path).

Supply:
  --model NAME         a model of the shipped model table (default: its first);
                       --list-models shows them
  --model-version XX   version text sent with the model (default 10)
  --address N          supply address 0-255 (default 0)
  --pc-control         start under PC control (default: panel control)
  --load OHMS          load resistance, 0 = short, "open" = no load (default 10)
  --slew MS            time constant of the output's response (default 80)
  --noise COUNTS       measurement noise, +-COUNTS mV and mA (default 0)
  --hot-power W        over-temperature above this output power; "off" never
                       (default 80% of the model's rated power)
  --hot-after S        seconds above (and below) that power before the
                       over-temperature flag sets (and clears) (default 10)

Line:
  --baud N             line rate used to pace replies (default 9600)
  --delay MS           reply delay after a command (default 30)
  --gap MS             least silence between two replies (default 110)
  --link PATH          create a symlink PATH to the terminal, removed at exit
  --log FILE           traffic log, one line per frame, to FILE ("-": standard
                       error); without it nothing is logged, so the simulator
                       can run in the background of a terminal
  --no-log             no traffic log (the default; undoes an earlier --log)
  --seed N             seed of noise and garbage bytes (default 1)

Faults ("every K" counts replies from 1; 0 = off):
  --silent-after N     stop answering after N replies
  --silent-for MS      ... for MS milliseconds only (alone: from the start)
  --drop-every K       leave every K-th reply unsent
  --corrupt-every K    wrong checksum in every K-th reply
  --split-every K      send every K-th reply in two parts ...
  --split-pause MS     ... with this pause between them (default 150)
  --double-every K     send every K-th reply twice back to back
  --garbage-every K    random bytes in front of every K-th reply ...
  --garbage-bytes N    ... this many (default 3)
  --force-result C=R   answer command code C with result byte R (repeatable),
                       e.g. 0x23=0xA0; R = 0x80 still carries the command out

Replies (one 26-byte frame per accepted frame for this address):
  0x26 read status     status frame: measurements, state, set-points, local key
  0x31 read model      model frame: 5-character model, 2-character version
  0x20 0x21 0x22 0x23 0x24 0x37 (settings): a 0x12 command result with
    0x80  done
    0x90  the frame's checksum was wrong (whatever its code)
    0xA0  value out of range: voltage set-point above the voltage upper limit,
          current set-point above the model's maximum current, upper limit
          above the model's maximum voltage, a negative value, or a switch
          value other than 0 or 1
    0xB0  unknown command code
    0xC0  a setting other than 0x20 while the supply is under panel control
  Frames for another address are not answered.

Commands on standard input while running: type "help".

  --version            print the program's version and exit
  --help, -h           print this text and exit
)";
}

} // namespace ln::sim
