#include "bridge/BridgeOptions.h"

#include "bridge/TopicNames.h"
#include "process/OptionReader.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace ln::mqtt {
namespace {

using scpi::UsageError;

// The ports --search walks, as the desktop program does.
constexpr int kFirstSearchPort = 1;
constexpr int kLastSearchPort = 10;

int PortNumber(const std::string& option, const std::string& text, int low, int high) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < low ||
        value > high)
        throw UsageError(option + ": \"" + text + "\" is not a number from " + std::to_string(low) +
                         " to " + std::to_string(high));
    return value;
}

void CheckLevel(const std::string& what, const std::string& name) {
    const std::string problem = TopicLevelProblem(name);
    if (!problem.empty())
        throw UsageError(what + " \"" + name + "\" " + problem);
}

void CheckNames(const BridgeOptions& options) {
    std::set<std::string> taken;
    for (const auto& [port, name] : options.names) {
        if (!options.search &&
            std::find(options.ports.begin(), options.ports.end(), port) == options.ports.end())
            throw UsageError("--name " + std::to_string(port) + "=" + name + ": COM" +
                             std::to_string(port) + " is not given with --port");
        if (options.search && (port < kFirstSearchPort || port > kLastSearchPort))
            throw UsageError("--name " + std::to_string(port) + "=" + name +
                             ": --search only looks at COM1..COM10");
    }
    std::vector<int> ports = options.ports;
    if (options.search)
        for (int port = kFirstSearchPort; port <= kLastSearchPort; ++port)
            ports.push_back(port);
    for (const int port : ports)
        if (!taken.insert(SupplyName(options, port)).second)
            throw UsageError("two supplies would be called \"" + SupplyName(options, port) + "\"");
    // The bridge's own topic sits beside the supplies'.
    if (taken.count("bridge") != 0)
        throw UsageError("a supply cannot be called \"bridge\"");
}

} // namespace

BrokerAddress ParseBrokerAddress(const std::string& text) {
    BrokerAddress address;
    std::string portText;
    bool hasPort = false;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos || close == 1)
            throw UsageError("--broker: \"" + text + "\" lacks the closing ']'");
        address.host = text.substr(1, close - 1);
        const std::string rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                throw UsageError("--broker: \"" + text + "\" has text after ']'");
            hasPort = true;
            portText = rest.substr(1);
        }
    } else {
        const std::size_t colon = text.find(':');
        if (colon != std::string::npos && text.find(':', colon + 1) != std::string::npos)
            throw UsageError("--broker: write an IPv6 address in brackets, as [" + text + "]");
        address.host = text.substr(0, colon);
        if (colon != std::string::npos) {
            hasPort = true;
            portText = text.substr(colon + 1);
        }
    }
    if (address.host.empty())
        throw UsageError("--broker: no host in \"" + text + "\"");
    if (hasPort)
        address.port = PortNumber("--broker", portText, 1, 65535);
    return address;
}

BridgeOptions ParseBridgeOptions(int argc, char** argv) {
    BridgeOptions options;
    scpi::OptionReader reader(argc, argv);
    while (!reader.Done()) {
        const std::string option = reader.Next();
        if (option == "--help" || option == "-h") {
            options.help = true;
        } else if (option == "--version") {
            options.version = true;
        } else if (option == "--port") {
            const int port = reader.Integer(option, 1, 255);
            if (std::find(options.ports.begin(), options.ports.end(), port) != options.ports.end())
                throw UsageError("--port " + std::to_string(port) + " is given twice");
            options.ports.push_back(port);
        } else if (option == "--search") {
            options.search = true;
        } else if (option == "--name") {
            const std::string value = reader.Value(option);
            const std::size_t equals = value.find('=');
            if (equals == std::string::npos)
                throw UsageError("--name wants N=NAME, not \"" + value + "\"");
            const int port = PortNumber("--name", value.substr(0, equals), 1, 255);
            const std::string name = value.substr(equals + 1);
            CheckLevel("--name: the name", name);
            if (!options.names.emplace(port, name).second)
                throw UsageError("--name: COM" + std::to_string(port) + " is named twice");
        } else if (option == "--rate") {
            options.rateHz = reader.Number(option, 0, kMaxRateHz);
            if (options.rateHz <= 0)
                throw UsageError("--rate must be above 0");
        } else if (option == "--broker") {
            options.broker = ParseBrokerAddress(reader.Value(option));
        } else if (option == "--station") {
            options.station = reader.Value(option);
            CheckLevel("--station", options.station);
        } else if (option == "--prefix") {
            options.prefix = reader.Value(option);
            const std::string problem = TopicPrefixProblem(options.prefix);
            if (!problem.empty())
                throw UsageError("--prefix \"" + options.prefix + "\" " + problem);
        } else if (option == "--username") {
            options.username = reader.Value(option);
        } else if (option == "--password-file") {
            options.passwordFile = reader.Value(option);
        } else if (option == "--cafile") {
            options.cafile = reader.Value(option);
        } else if (option == "--password") {
            throw UsageError("--password: a password on the command line is seen by every "
                             "user of this machine; put it in a file for --password-file");
        } else {
            throw UsageError("unknown option " + option + " (see --help)");
        }
    }
    if (options.help || options.version)
        return options;
    if (options.search && !options.ports.empty())
        throw UsageError("give either --port N or --search, not both");
    if (!options.search && options.ports.empty())
        throw UsageError("no supply given: --port N (repeatable) or --search");
    if (!options.passwordFile.empty() && options.username.empty())
        throw UsageError("--password-file needs --username");
    CheckNames(options);
    return options;
}

std::string SupplyName(const BridgeOptions& options, int port) {
    const auto named = options.names.find(port);
    return named != options.names.end() ? named->second : "com" + std::to_string(port);
}

int BrokerPort(const BridgeOptions& options) {
    if (options.broker.port != 0)
        return options.broker.port;
    return options.cafile.empty() ? 1883 : 8883;
}

const char* BridgeHelpText() {
    return R"(Usage: ln4300-mqtt (--port N ... | --search) [options]

Publishes LN4300 supplies to an MQTT broker and takes settings from it. Each supply
is polled on its own: one that is unplugged or switched off is reported "lost" and
found again when it is back, while the others go on.

Supplies:
  --port N             the supply on COMN, named comN (repeat for more supplies)
  --search             every supply found on COM1..COM10
  --name N=NAME        call the supply on COMN NAME instead of comN
  --rate HZ            readings per second and supply, above 0, at most 5 (default 1)

Broker:
  --broker HOST[:PORT] the broker (default 127.0.0.1:1883; 8883 with --cafile);
                       an IPv6 address goes in brackets: [::1]:1883
  --station NAME       this bench's name in the topics (default the host name)
  --prefix P           the first topic level(s) (default ln4300)
  --username U         log in to the broker as U
  --password-file FILE the password: the first line of FILE (never give a password
                       on the command line, where every user of the machine sees it)
  --cafile FILE        talk TLS to the broker, trusting the CA certificates in FILE

A broker anywhere but on this machine's loopback wants TLS (--cafile) and a user
name with a password: without them anyone on the network can read the readings
and set the supplies.

Topics (P = prefix/station):
  P/bridge             retained "online"; "offline" on exit, or by the broker when
                       the bridge dies (its last will)
  P/<supply>/state     retained "online", "lost" (no answer) or "offline"
  P/<supply>/info      retained JSON: model, version, port, voltage_max, current_max
  P/<supply>/status    JSON per reading: time, voltage, current, voltage_set,
                       current_set, voltage_limit, output, pc_control, regulation
                       ("CV", "CC" or "UR"), over_temperature
  P/<supply>/set       JSON command: any of voltage, current, output, pc_control,
                       and an optional id
  P/<supply>/result    {"id": ..., "ok": true} or {"id": ..., "ok": false, "error": ...}

Ports map to devices as for the desktop program: SUPPLYLINK_COM<n>=/dev/... names
port n; otherwise port n is the n-th serial device present.

SIGINT or SIGTERM: publish "offline", disconnect and close the ports.
  -h, --help           this text
  --version            the program's version
)";
}

} // namespace ln::mqtt
