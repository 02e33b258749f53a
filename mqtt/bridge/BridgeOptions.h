// The command line of ln4300-mqtt. Parsing is pure (no files, no host name):
// main() fills in what depends on the machine.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace ln::mqtt {

// The bridge never polls faster: at 9600 baud a status exchange takes about
// 190 ms of line time.
constexpr double kMaxRateHz = 5.0;

struct BrokerAddress {
    std::string host = "127.0.0.1";
    int port = 0; // 0: the default for the transport (1883, or 8883 with TLS)
};

struct BridgeOptions {
    std::vector<int> ports;           // COMn, in the order given
    bool search = false;              // every supply found on COM1..COM10
    std::map<int, std::string> names; // COMn -> supply name; default "comN"
    double rateHz = 1.0;
    BrokerAddress broker;
    std::string station; // empty: the host name
    std::string prefix = "ln4300";
    std::string username;
    std::string passwordFile;
    std::string cafile;
    bool help = false;
    bool version = false;
};

// Throws ln::scpi::UsageError (exit code 64) with a line for the user.
BridgeOptions ParseBridgeOptions(int argc, char** argv);
// "host", "host:port", "[v6]" or "[v6]:port".
BrokerAddress ParseBrokerAddress(const std::string& text);

// The supply's name on COMn: the --name given, or "comN".
std::string SupplyName(const BridgeOptions& options, int port);
// The broker port actually used.
int BrokerPort(const BridgeOptions& options);

const char* BridgeHelpText();

} // namespace ln::mqtt
