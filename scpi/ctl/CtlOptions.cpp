#include "ctl/CtlOptions.h"

#include "process/OptionReader.h"

#include <cctype>

namespace ln::scpi {
namespace {

// The frames carry set-points as signed 32-bit milli-units.
constexpr double kLargestEncodable = 2147483.647;

// As SCPI takes them: ON, OFF, 1, 0, in any case.
bool OnOff(const std::string& word, const std::string& command) {
    std::string lower = word;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "on" || lower == "1")
        return true;
    if (lower == "off" || lower == "0")
        return false;
    throw UsageError(command + " takes on or off, not \"" + word + "\"");
}

} // namespace

CtlOptions ParseCtlOptions(int argc, char** argv) {
    CtlOptions options;
    OptionReader reader(argc, argv);
    bool haveCommand = false;
    std::string commandName;
    while (!reader.Done()) {
        const std::string word = reader.Next();
        if (word == "--help" || word == "-h") {
            options.command = CtlCommand::Help;
            return options;
        }
        if (word == "--version") {
            options.command = CtlCommand::Version;
            return options;
        }
        if (word == "--port") {
            options.controller.port = reader.Integer(word, 1, 255);
        } else if (word == "--address") {
            options.controller.address = reader.Integer(word, 0, 255);
        } else if (word == "--baud") {
            options.controller.baudRate = reader.Integer(word, 50, 4000000);
        } else if (word == "--timeout") {
            options.timeoutSeconds = reader.Number(word, 0.5, 3600);
        } else if (haveCommand && options.command == CtlCommand::Set &&
                   (word == "--voltage" || word == "--current")) {
            const double value = reader.Number(word, 0, kLargestEncodable);
            (word == "--voltage" ? options.voltage : options.current) = value;
        } else if (haveCommand && options.command == CtlCommand::Log && word == "--csv") {
            options.csvPath = reader.Value(word);
        } else if (haveCommand && options.command == CtlCommand::Log && word == "--interval") {
            // Readings come from a 5 Hz poll: a shorter interval would repeat them.
            options.intervalSeconds = reader.Number(word, 0.2, 86400);
        } else if (haveCommand && options.command == CtlCommand::Log && word == "--duration") {
            options.durationSeconds = reader.Number(word, 0.001, 1e9);
        } else if (haveCommand && options.command == CtlCommand::Run &&
                   TakeRunOption(reader, word, options.run)) {
        } else if (!haveCommand && word.rfind("-", 0) != 0) {
            haveCommand = true;
            commandName = word;
            if (word == "find")
                options.command = CtlCommand::Find;
            else if (word == "status")
                options.command = CtlCommand::Status;
            else if (word == "set")
                options.command = CtlCommand::Set;
            else if (word == "output" || word == "remote") {
                options.command = word == "output" ? CtlCommand::Output : CtlCommand::Remote;
                if (reader.Done())
                    throw UsageError(word + " takes on or off");
                options.on = OnOff(reader.Next(), word);
            } else if (word == "log")
                options.command = CtlCommand::Log;
            else if (word == "run")
                options.command = CtlCommand::Run;
            else
                throw UsageError("unknown command \"" + word + "\" (see --help)");
        } else {
            throw UsageError("unknown option " + word +
                             (haveCommand ? " for " + commandName : std::string()) +
                             " (see --help)");
        }
    }
    if (!haveCommand)
        throw UsageError("no command given (see --help)");
    if (options.command == CtlCommand::Set && !options.voltage && !options.current)
        throw UsageError("set needs --voltage V, --current A or both");
    if (options.command == CtlCommand::Log && options.csvPath.empty())
        throw UsageError("log needs --csv FILE (- for standard output)");
    if (options.command == CtlCommand::Run)
        CheckRunOptions(options.run);
    if (options.command == CtlCommand::Find && options.controller.port != 0)
        throw UsageError("find searches COM1..COM10; it takes no --port");
    return options;
}

const char* CtlHelpText() {
    return R"(Usage: ln4300-ctl [--port N] [--address N] [--baud N] [--timeout S] COMMAND

Commands:
  find                        which of COM1..COM10 answers, with model and version
  status                      model, output, control, set-points and readings
  set [--voltage V] [--current A]
                              new set-points (volts, amperes); needs PC control
  output on|off               switch the output; needs PC control (also ON, OFF, 1, 0)
  remote on|off               PC control on (panel locked) or off
  log --csv FILE [--interval S] [--duration S]
                              readings every S seconds (default 1, at least 0.2) into FILE
                              ("-": standard output) until the duration has passed
                              or Ctrl-C; columns time (ISO 8601), seconds, voltage,
                              current, mode (CV, CC, UNREG, OFF, or NO-REPLY with
                              empty readings when no status younger than two polls
                              backs the row). Progress goes to standard error when
                              it is a terminal.
  run FILE.Par --gong|--program|--sweep [--report FILE] [--passes N]
      [--lost-timeout S]
                              the file's GO/NG test, program list or sweep, with
                              the desktop program's rules and timing; takes PC
                              control, leaves the output as it is. One line per
                              step; --report FILE.csv, .xml (JUnit) or .json, also
                              when interrupted (then marked incomplete); --passes N
                              runs the program list N times; gives up after S
                              seconds without the supply (default 30).

Options:
  --port N      use COMN only; without it COM1..COM10 are searched
  --address N   the supply's address, 0-255 (default 0)
  --baud N      baud rate (default 9600)
  --timeout S   how long to look for the supply and wait for it (default 15)
  --version     print the program's version and exit
  -h, --help    this text

Ports map to devices as for the desktop program: SUPPLYLINK_COM<n>=/dev/... names
port n; otherwise port n is the n-th serial device present.

Exit codes: 0 done, 1 refused by the supply or the CSV file or report cannot be
written, 2 no supply found, no answer or the port busy, 3 a GO/NG step failed
(run), 64 wrong usage or an unreadable parameter file, 130 interrupted (run).
)";
}

} // namespace ln::scpi
