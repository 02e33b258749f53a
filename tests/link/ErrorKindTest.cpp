#include "LinkTestSupport.h"
#include "SerialPort.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace ln::test;
using namespace supplylink;

// A folder, a plain file and a pseudo-terminal that another holder has locked,
// next to a free one.
struct PortPaths : ::testing::Test {
    void SetUp() override {
        ASSERT_NE(::mkdtemp(folder), nullptr);
        file = std::string(folder) + "/plain";
        ::close(::open(file.c_str(), O_CREAT | O_WRONLY, 0600));
        holder = ::open(busy.SlavePath().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    }
    void TearDown() override {
        ::close(holder);
        ::unlink(file.c_str());
        ::rmdir(folder);
    }

    char folder[32] = "/tmp/linkkindXXXXXX";
    std::string file;
    PtyPair busy;
    PtyPair free;
    int holder = -1;
};

TEST_F(PortPaths, AFailedOpenKeepsItsKindAndTheSystemsReason) {
    const struct {
        const char* name;
        std::string device;
        ErrorKind kind;
        int error;
        const char* reason; // what the system calls it
    } cases[] = {
        {"missing", "/dev/nonexistent-serial", ErrorKind::PortNotFound, ENOENT,
         "No such file or directory"},
        {"folder", folder, ErrorKind::PortIsDirectory, EISDIR, "Is a directory"},
        {"busy", busy.SlavePath(), ErrorKind::PortBusy, EBUSY, "Device or resource busy"},
        {"plain file", file, ErrorKind::PortNotSerial, ENOTTY, "Inappropriate ioctl for device"},
        {"a pty", free.SlavePath(), ErrorKind::None, 0, ""},
    };
    for (const auto& c : cases) {
        SerialPort port({});
        port.SetDevice(c.device);
        ErrorKind kind = ErrorKind::None;
        int error = 0;
        try {
            port.Open();
        } catch (const SerialError& failure) {
            kind = failure.Kind();
            error = failure.Errno();
        }
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_STREQ(error == 0 ? "" : std::strerror(error), c.reason) << c.name;
        EXPECT_EQ(port.IsOpen(), c.kind == ErrorKind::None) << c.name;
    }
}

TEST_F(PortPaths, TheControlPassesKindsOnInItsFailuresAndMessages) {
    LinkUnderTest t{{{1, folder}, {2, file}, {3, busy.SlavePath()}, {4, free.SlavePath()}}};
    struct Message {
        std::string text;
        ErrorKind kind;
        int error;
    };
    std::vector<Message> messages;
    t.link->SetMessageKindHook([&](const std::string& text, ErrorKind kind, int error) {
        messages.push_back({text, kind, error});
    });

    // The host chooses a port: what the probe found is said with its kind.
    t.link->SetCommPort(1);
    t.link->SetCommPort(2);
    t.link->SetCommPort(3); // busy is not worth a message: the search tries the next port
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].kind, ErrorKind::PortIsDirectory);
    EXPECT_EQ(messages[0].error, EISDIR);
    EXPECT_NE(messages[0].text.find("is a directory"), std::string::npos) << messages[0].text;
    EXPECT_EQ(messages[1].kind, ErrorKind::PortNotSerial);

    // A port that passed the probe and is taken before the open.
    t.link->SetCommPort(4);
    SerialPort other({});
    other.SetDevice(free.SlavePath());
    other.Open();
    try {
        t.link->SetCommStart();
        ADD_FAILURE() << "the open should fail";
    } catch (const LinkError& failure) {
        EXPECT_STREQ(failure.what(), "Error opening serial port");
        EXPECT_EQ(failure.Kind(), ErrorKind::PortBusy);
        EXPECT_EQ(failure.Errno(), EBUSY);
    }
    other.Close();
    try {
        t.link->SetPowerReadOutputData();
        ADD_FAILURE() << "a send without an open port should fail";
    } catch (const LinkError& failure) {
        EXPECT_EQ(failure.Kind(), ErrorKind::PortNotOpen);
    }

    // A search that finds nothing says so with its own kind.
    messages.clear();
    t.ports->clear();
    t.link->SetPowerIsSingle(2);
    t.link->SetPowerAddress(0);
    t.Advance(3s);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "No device was found!");
    EXPECT_EQ(messages[0].kind, ErrorKind::NoDevice);
}

} // namespace
