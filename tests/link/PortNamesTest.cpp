#include "PortNames.h"
#include "LinkTestSupport.h"
#include "PortProbe.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace supplylink;

TEST(PortNames, PortNumberComesFromTheTrailingDigits) {
    const struct {
        const char* name;
        int number;
    } cases[] = {{"COM2", 2}, {"Com12", 12}, {"Com0", 0},
                 {"COM", -1}, {"", -1},      {"Com99999999999", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(PortNumberOf(c.name), c.number) << c.name;
}

TEST(PortNames, AdaptersComeFirstAndNumbersSortNaturally) {
    std::vector<std::string> names = {"ttyS10",  "ttyS2", "ttyACM0", "ttyUSB10",
                                      "ttyUSB1", "ttyS0", "ttyUSB2"};
    SortSerialDeviceNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"ttyUSB1", "ttyUSB2", "ttyUSB10", "ttyACM0", "ttyS0",
                                               "ttyS2", "ttyS10"}));
}

struct FakeDevTree : ::testing::Test {
    void SetUp() override {
        char pattern[] = "/tmp/linkdevXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        ::mkdir((root + "/dev").c_str(), 0755);
        ::mkdir((root + "/sys").c_str(), 0755);
    }
    void TearDown() override { std::system(("rm -rf " + root).c_str()); }
    void Device(const std::string& name) { std::ofstream(root + "/dev/" + name).put('x'); }
    void UartType(const std::string& name, int type) {
        ::mkdir((root + "/sys/" + name).c_str(), 0755);
        std::ofstream(root + "/sys/" + name + "/type") << type << "\n";
    }
    std::string root;
};

TEST_F(FakeDevTree, ListsPresentSerialDevicesInPortOrder) {
    for (const char* name : {"ttyS0", "ttyS1", "ttyS10", "ttyUSB0", "ttyACM3", "tty0", "ttyS1x",
                             "ttyprintk", "ttyUSB"})
        Device(name);
    UartType("ttyS0", 4); // a 16550A
    UartType("ttyS1", 0); // the kernel knows the port has no UART
    const auto devices = ListSerialDevices(root + "/dev", root + "/sys");
    const std::string dev = root + "/dev/";
    EXPECT_EQ(devices, (std::vector<std::string>{dev + "ttyUSB0", dev + "ttyACM3", dev + "ttyS0",
                                                 dev + "ttyS10"}));
}

TEST(PortNames, EnvironmentNamesOrHidesAPort) {
    ::setenv("SUPPLYLINK_COM201", "/dev/pts/77", 1);
    ::setenv("SUPPLYLINK_COM202", "", 1);
    EXPECT_EQ(ResolvePortDevice(201), "/dev/pts/77");
    EXPECT_EQ(ResolvePortDevice(202), "");
    EXPECT_EQ(ResolvePortDevice(0), "");
    ::unsetenv("SUPPLYLINK_COM201");
    ::unsetenv("SUPPLYLINK_COM202");
}

TEST(PortProbe, TellsWhyADeviceCannotServe) {
    ln::test::PtyPair free;
    ln::test::PtyPair held;
    const int holder = ::open(held.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    char file[] = "/tmp/linkprobeXXXXXX";
    const int fileFd = ::mkstemp(file);
    ASSERT_GE(fileFd, 0);

    const struct {
        std::string device;
        ProbeResult expected;
    } cases[] = {
        {free.SlavePath(), ProbeResult::Available},
        {held.SlavePath(), ProbeResult::Busy},
        {"/dev/nonexistent-serial", ProbeResult::Absent},
        {"", ProbeResult::Absent},
        {file, ProbeResult::NotTerminal},
        {"/dev/null", ProbeResult::NotTerminal},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProbePortDevice(c.device), c.expected) << c.device;

    ::close(holder);
    ::close(fileFd);
    ::unlink(file);
}

TEST(PortProbe, PermissionMessageNamesTheDeviceAndTheGroupToJoin) {
    char file[] = "/tmp/linkpermXXXXXX";
    const int fd = ::mkstemp(file);
    ASSERT_GE(fd, 0);
    struct stat info {};
    ::fstat(fd, &info);
    ::close(fd);
    const std::string text = PermissionMessage(file, "COM4");
    EXPECT_NE(text.find(file), std::string::npos) << text;
    EXPECT_NE(text.find("COM4"), std::string::npos) << text;
    EXPECT_NE(text.find("permission"), std::string::npos) << text;
    EXPECT_NE(text.find(info.st_gid == 0 ? "\"root\"" : "\""), std::string::npos) << text;
    EXPECT_NE(PermissionMessage("/dev/nonexistent-serial", "COM1").find("\"dialout\""),
              std::string::npos);
    ::unlink(file);
}

} // namespace

namespace {

// Runs `body` as an unprivileged user in a child process and returns its exit code.
int AsNobody(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            std::_Exit(100);
        std::_Exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST(PortProbe, AUserWithoutAccessIsToldWhichGroupToJoin) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to drop to another user";
    ln::test::PtyPair pty;
    ASSERT_EQ(::chown(pty.SlavePath().c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(pty.SlavePath().c_str(), 0660), 0);

    EXPECT_EQ(AsNobody([&] { return static_cast<int>(ProbePortDevice(pty.SlavePath())); }),
              static_cast<int>(ProbeResult::NoPermission));

    // The control says so when the port is chosen, and it does not count as found.
    EXPECT_EQ(AsNobody([&] {
                  ln::test::LinkUnderTest t({{1, pty.SlavePath()}});
                  t.link->SetCommPort(1);
                  if (t.link->PortFound() || t.messages.size() != 1)
                      return 1;
                  return t.messages[0].find("No permission to open " + pty.SlavePath()) == 0 &&
                                 t.messages[0].find("usermod -aG root") != std::string::npos
                             ? 0
                             : 2;
              }),
              0);
}

} // namespace
