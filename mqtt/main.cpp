// ln4300-mqtt: publishes a bench's supplies to an MQTT broker and takes their
// settings from it.
#include "bridge/Bridge.h"
#include "bridge/BridgeOptions.h"
#include "bridge/PasswordFile.h"
#include "broker/BrokerConnection.h"
#include "broker/BrokerOnLoop.h"
#include "common/VersionText.h"
#include "core/Loop.h"
#include "process/OptionReader.h"
#include "process/StopSignals.h"

#include <chrono>
#include <iostream>
#include <unistd.h>

using namespace ln;
using namespace ln::mqtt;

namespace {

void Log(const std::string& text) {
    std::cerr << "ln4300-mqtt: " << text << std::endl;
}

std::string HostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "localhost";
    return name;
}

bool Loopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

std::vector<BridgeSupply> Supplies(const BridgeOptions& options) {
    std::vector<BridgeSupply> supplies;
    if (options.search) {
        for (int port = 1; port <= 10; ++port)
            supplies.push_back({port, SupplyName(options, port), false});
    } else {
        for (const int port : options.ports)
            supplies.push_back({port, SupplyName(options, port), true});
    }
    return supplies;
}

int Run(const BridgeOptions& options) {
    std::string station = options.station.empty() ? HostName() : options.station;
    if (const std::string problem = TopicLevelProblem(station); !problem.empty())
        throw scpi::UsageError("the host name \"" + station + "\" " + problem +
                               "; give --station NAME");
    BrokerSettings settings;
    settings.host = options.broker.host;
    settings.port = BrokerPort(options);
    settings.username = options.username;
    if (!options.passwordFile.empty()) {
        const PasswordFile file = ReadPasswordFile(options.passwordFile);
        settings.password = file.password;
        if (!file.warning.empty())
            Log("warning: " + file.warning);
    }
    settings.cafile = options.cafile;
    const TopicNames topics(options.prefix, station);
    // One bridge per station: a second one with the same name takes the
    // session over, and the broker publishes the first one's will at once.
    settings.clientId = "ln4300-mqtt/" + options.prefix + "/" + station;
    settings.willTopic = topics.Bridge();
    settings.willPayload = "offline";
    if (!Loopback(settings.host) && (settings.cafile.empty() || settings.password.empty()))
        Log("warning: broker " + settings.host +
            " is not on this machine; without TLS (--cafile) and a password "
            "(--username, --password-file) anyone on the network can read the readings and "
            "set the supplies");

    // Before any link exists: their threads inherit the blocked signals.
    const int stopFd = scpi::OpenStopSignals();
    core::Loop loop;
    loop.WatchReadable(stopFd, [&loop] { loop.Quit(); });

    Bridge* bridge = nullptr;
    BrokerOnLoop* pump = nullptr;
    BrokerConnection::Events brokerEvents;
    brokerEvents.notice = Log;
    brokerEvents.connected = [&bridge] {
        if (bridge != nullptr)
            bridge->OnConnected();
    };
    brokerEvents.message = [&bridge](const std::string& topic, std::string_view payload) {
        if (bridge != nullptr)
            bridge->OnMessage(topic, payload);
    };
    brokerEvents.activity = [&pump] {
        if (pump != nullptr)
            pump->Sync();
    };
    BrokerConnection broker(settings, brokerEvents);
    BrokerOnLoop brokerPump(loop, broker);
    pump = &brokerPump;

    const auto period = std::chrono::milliseconds(static_cast<long>(1000.0 / options.rateHz + 0.5));
    Bridge theBridge(loop, broker, topics, Supplies(options), period, Log);
    bridge = &theBridge;

    Log("station " + station + ", topics under " +
        topics.Bridge().substr(0, topics.Bridge().rfind('/')) + "/");
    broker.Start();
    theBridge.Start();
    brokerPump.Sync();
    loop.Run();

    Log("stopping");
    theBridge.Stop();
    bridge = nullptr;
    close(stopFd);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    BridgeOptions options;
    try {
        options = ParseBridgeOptions(argc, argv);
    } catch (const scpi::UsageError& error) {
        std::cerr << "ln4300-mqtt: " << error.what() << "\n";
        return 64;
    }
    if (options.help) {
        std::cout << BridgeHelpText();
        return 0;
    }
    if (options.version) {
        std::cout << ln::VersionText("ln4300-mqtt") << "\n";
        return 0;
    }
    try {
        return Run(options);
    } catch (const scpi::UsageError& error) {
        std::cerr << "ln4300-mqtt: " << error.what() << "\n";
        return 64;
    } catch (const std::exception& error) {
        Log(error.what());
        return 1;
    }
}
