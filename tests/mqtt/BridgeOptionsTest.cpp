// The bridge's command line: what the packaged unit and the manual rely on,
// and the mistakes that must stop the bridge before it touches a broker.
#include "bridge/BridgeOptions.h"
#include "process/OptionReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ln::mqtt {
namespace {

BridgeOptions Parse(std::vector<std::string> words) {
    words.insert(words.begin(), "ln4300-mqtt");
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    return ParseBridgeOptions(static_cast<int>(argv.size()), argv.data());
}

std::string UsageProblem(const std::vector<std::string>& words) {
    try {
        Parse(words);
    } catch (const scpi::UsageError& error) {
        return error.what();
    }
    return {};
}

TEST(BridgeOptions, DefaultsAreTheDocumentedOnes) {
    const BridgeOptions options = Parse({"--port", "3"});
    EXPECT_EQ(options.ports, std::vector<int>{3});
    EXPECT_FALSE(options.search);
    EXPECT_DOUBLE_EQ(options.rateHz, 1.0);
    EXPECT_EQ(options.broker.host, "127.0.0.1");
    EXPECT_EQ(BrokerPort(options), 1883);
    EXPECT_EQ(options.prefix, "ln4300");
    EXPECT_EQ(options.station, "");
    EXPECT_EQ(SupplyName(options, 3), "com3");
}

TEST(BridgeOptions, EveryOptionTheUnitFileUses) {
    const BridgeOptions options =
        Parse({"--port", "1", "--port=4", "--name", "4=left", "--rate", "5", "--broker",
               "mqtt.lab:2883", "--station", "bench-12", "--prefix", "lab/ln4300", "--username",
               "bench", "--password-file", "/etc/pw", "--cafile", "/etc/ca.pem"});
    EXPECT_EQ(options.ports, (std::vector<int>{1, 4}));
    EXPECT_EQ(SupplyName(options, 1), "com1");
    EXPECT_EQ(SupplyName(options, 4), "left");
    EXPECT_DOUBLE_EQ(options.rateHz, 5.0);
    EXPECT_EQ(options.broker.host, "mqtt.lab");
    EXPECT_EQ(BrokerPort(options), 2883);
    EXPECT_EQ(options.station, "bench-12");
    EXPECT_EQ(options.prefix, "lab/ln4300");
    EXPECT_EQ(options.username, "bench");
    EXPECT_EQ(options.passwordFile, "/etc/pw");
    EXPECT_EQ(options.cafile, "/etc/ca.pem");
}

TEST(BridgeOptions, HelpAndVersionNeedNoSupply) {
    EXPECT_TRUE(Parse({"--help"}).help);
    EXPECT_TRUE(Parse({"-h"}).help);
    EXPECT_TRUE(Parse({"--version"}).version);
}

TEST(BridgeOptions, SearchNamesAnyOfItsTenPorts) {
    const BridgeOptions options = Parse({"--search", "--name", "10=spare"});
    EXPECT_TRUE(options.search);
    EXPECT_EQ(SupplyName(options, 10), "spare");
    EXPECT_EQ(SupplyName(options, 2), "com2");
}

TEST(BridgeOptions, BrokerAddressForms) {
    const struct {
        const char* text;
        const char* host;
        int port;
    } cases[] = {{"localhost", "localhost", 0},
                 {"10.0.0.5:1884", "10.0.0.5", 1884},
                 {"[::1]", "::1", 0},
                 {"[fe80::1]:8883", "fe80::1", 8883}};
    for (const auto& c : cases) {
        const BrokerAddress address = ParseBrokerAddress(c.text);
        EXPECT_EQ(address.host, c.host) << c.text;
        EXPECT_EQ(address.port, c.port) << c.text;
    }
}

TEST(BridgeOptions, TlsMovesTheDefaultPortOnly) {
    EXPECT_EQ(BrokerPort(Parse({"--port", "1", "--cafile", "ca.pem"})), 8883);
    EXPECT_EQ(BrokerPort(Parse({"--port", "1", "--cafile", "ca.pem", "--broker", "h:1883"})), 1883);
}

TEST(BridgeOptions, MistakesAreRefusedWithTheReason) {
    const struct {
        std::vector<std::string> words;
        const char* problem;
    } cases[] = {
        {{}, "no supply given"},
        {{"--port", "1", "--search"}, "not both"},
        {{"--port", "0"}, "outside 1 .. 255"},
        {{"--port", "2", "--port", "2"}, "given twice"},
        {{"--port", "1", "--rate", "6"}, "outside 0 .. 5"},
        {{"--port", "1", "--rate", "0"}, "above 0"},
        {{"--port", "1", "--rate", "fast"}, "not a number"},
        {{"--port", "1", "--name", "left"}, "N=NAME"},
        {{"--port", "1", "--name", "2=left"}, "COM2 is not given"},
        {{"--search", "--name", "11=x"}, "COM1..COM10"},
        {{"--port", "1", "--name", "1=a/b"}, "'/'"},
        {{"--port", "1", "--name", "1=a+"}, "wildcard '+'"},
        {{"--port", "1", "--name", "1="}, "is empty"},
        {{"--port", "1", "--port", "2", "--name", "2=com1"}, "two supplies would be called"},
        {{"--port", "1", "--name", "1=bridge"}, "cannot be called \"bridge\""},
        {{"--port", "1", "--name", "1=a", "--name", "1=b"}, "named twice"},
        {{"--port", "1", "--station", "#"}, "wildcard '#'"},
        {{"--port", "1", "--prefix", "lab//x"}, "empty level"},
        {{"--port", "1", "--prefix", "/lab"}, "empty level"},
        {{"--port", "1", "--broker", "h:0"}, "from 1 to 65535"},
        {{"--port", "1", "--broker", ":1883"}, "no host"},
        {{"--port", "1", "--broker", "fe80::1"}, "in brackets"},
        {{"--port", "1", "--broker", "[::1"}, "closing ']'"},
        {{"--port", "1", "--password-file", "pw"}, "needs --username"},
        {{"--port", "1", "--password", "secret"}, "--password-file"},
        {{"--port", "1", "--station"}, "needs a value"},
        {{"--port", "1", "--verbose"}, "unknown option --verbose"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& word : c.words)
            line += word + " ";
        const std::string problem = UsageProblem(c.words);
        EXPECT_NE(problem.find(c.problem), std::string::npos)
            << line << "-> \"" << problem << "\", expected \"" << c.problem << "\"";
    }
}

} // namespace
} // namespace ln::mqtt
