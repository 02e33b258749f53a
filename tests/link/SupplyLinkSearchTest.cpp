#include "LinkTestSupport.h"
#include "SupplyLinkProj/supplylink.h"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace ln::test;
using namespace supplylink;

Bytes QueryBytes(std::uint8_t address, std::uint8_t code) {
    const Frame frame = BuildQuery(address, code);
    return Bytes(frame.begin(), frame.end());
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void StartSearch(TSupplyLinkX& link, std::int32_t address = 0) {
    link.SetPowerIsSingle(2);
    link.SetPowerAddress(address);
    ASSERT_TRUE(link.Searching());
}

TEST(PortSearch, WithoutPortsGivesUpOnTheEleventhTick) {
    LinkUnderTest t;
    StartSearch(*t.link);
    t.Advance(2500ms);
    EXPECT_TRUE(t.reports.empty());
    EXPECT_TRUE(t.messages.empty());
    t.Advance(250ms);
    EXPECT_EQ(t.reports, std::vector<std::int32_t>{-1});
    EXPECT_EQ(t.messages, std::vector<std::string>{"No device was found!"});
    EXPECT_FALSE(t.link->Searching());
    t.Advance(5000ms);
    EXPECT_EQ(t.reports.size(), 1u);
}

// A host stops the port when its user opens the settings, and searches again
// when they are closed: that search is the user's question and says what it
// finds even where this outage was told already. A search of the host's own
// that runs on while the port is stopped keeps to what was said.
TEST(PortSearch, ASearchAfterTheHostStoppedThePortTellsItsFindingAgain) {
    LinkUnderTest t;
    const std::vector<std::string> once = {"No device was found!"};
    const std::vector<std::string> twice = {"No device was found!", "No device was found!"};
    StartSearch(*t.link);
    t.Advance(250ms * 11);
    ASSERT_EQ(t.messages, once);

    StartSearch(*t.link); // the host's own retry
    t.Advance(250ms * 5);
    t.link->SetCommStop();
    t.Advance(250ms * 6);
    EXPECT_EQ(t.messages, once);

    StartSearch(*t.link); // the user's
    t.Advance(250ms * 11);
    EXPECT_EQ(t.messages, twice);

    StartSearch(*t.link); // the host's retries after it are quiet again
    t.Advance(250ms * 11);
    EXPECT_EQ(t.messages, twice);
    EXPECT_EQ(t.reports, std::vector<std::int32_t>(4, -1));
}

TEST(PortSearch, AModalBoxInsideTheGiveUpSeesNoSecondOne) {
    LinkUnderTest t;
    int boxes = 0;
    // The host shows the message in a modal box whose own loop keeps
    // dispatching the control's events while time goes by.
    t.link->SetMessageHook([&](const std::string&) {
        ++boxes;
        t.Advance(2000ms);
    });
    StartSearch(*t.link);
    t.Advance(2750ms);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(t.reports, std::vector<std::int32_t>{-1});
    EXPECT_FALSE(t.link->Searching());
}

TEST(PortSearch, TenSilentPortsGiveUpOnTheFortyFirstTick) {
    std::vector<std::unique_ptr<PtyPair>> ptys;
    std::map<int, std::string> ports;
    for (int n = 1; n <= 10; ++n) {
        ptys.push_back(std::make_unique<PtyPair>());
        ports[n] = ptys.back()->SlavePath();
    }
    LinkUnderTest t(ports);
    StartSearch(*t.link, 7);
    t.Advance(250ms * 2); // COM1 opened, first read-model sent
    EXPECT_TRUE(t.link->CommOpen());
    EXPECT_EQ(t.link->CommPortName(), "Com1");
    EXPECT_EQ(ptys[0]->Read(kFrameSize), QueryBytes(7, cmdReadModel));
    t.Advance(250ms); // second read-model
    EXPECT_EQ(ptys[0]->Read(kFrameSize), QueryBytes(7, cmdReadModel));
    t.Advance(250ms); // closed
    EXPECT_FALSE(t.link->CommOpen());

    t.Advance(250ms * 36); // tick 40: COM10 closed
    EXPECT_TRUE(t.link->Searching());
    EXPECT_EQ(t.link->CommPortName(), "Com10");
    EXPECT_TRUE(t.messages.empty());
    // The search's own sends started the reply watch on a found port, so the
    // silent ports have already produced time-outs at 3, 6 and 9 s.
    EXPECT_EQ(t.reports, std::vector<std::int32_t>(3, -1));
    t.Advance(250ms);
    EXPECT_FALSE(t.link->Searching());
    EXPECT_EQ(t.reports, std::vector<std::int32_t>(4, -1));
    EXPECT_EQ(t.messages, std::vector<std::string>{"No device was found!"});
}

TEST(PortSearch, SupplyOnCom3IsFoundAndItsPortStaysOpen) {
    PtyPair supply;
    LinkUnderTest t({{3, supply.SlavePath()}});
    StartSearch(*t.link);
    t.Advance(250ms * 3); // ticks 1 and 5 skip COM1 and COM2, tick 9 opens COM3
    EXPECT_TRUE(t.link->CommOpen());
    EXPECT_EQ(t.link->CommPortName(), "Com3");
    t.Advance(250ms); // tick 10: read-model
    ASSERT_EQ(supply.Read(kFrameSize), QueryBytes(0, cmdReadModel));
    supply.Write(BuildModelReply(0, "43050", "12"));
    ASSERT_TRUE(PumpUntil(*t.link, [&] { return !t.reports.empty(); }));

    EXPECT_EQ(t.reports, std::vector<std::int32_t>{SUPPLYLINK_REPLY_MODEL});
    EXPECT_EQ(t.link->GetPowerModel(), "43050");
    EXPECT_FALSE(t.link->Searching());
    t.Advance(5000ms);
    EXPECT_TRUE(t.link->CommOpen());
    EXPECT_TRUE(t.messages.empty());
}

TEST(PortSearch, StartsOnlyInSearchModeAndRestartsFromCom1) {
    PtyPair first;
    PtyPair second;
    LinkUnderTest t({{1, first.SlavePath()}, {2, second.SlavePath()}});
    TSupplyLinkX& link = *t.link;

    link.SetPowerAddress(3); // IsSingle is 1: no search
    EXPECT_FALSE(link.Searching());
    EXPECT_EQ(link.GetPowerAddress(), 3);

    // With the host's port open, a search starts over from COM1 all the same.
    // COM1 is held by the control itself, so its probe fails; COM2 passes the
    // probe but cannot be opened while COM1 is, and the search says so and goes on.
    link.SetCommPort(1);
    link.SetCommStart();
    ASSERT_TRUE(link.CommOpen());
    StartSearch(link, 0x105); // the address keeps its low byte
    t.Advance(250ms * 2);
    EXPECT_EQ(link.CommPortName(), "Com2");
    EXPECT_EQ(t.messages, std::vector<std::string>{"This serial port already opened"});
    t.Advance(250ms * 2); // the read-models go to whatever port is open: COM1
    EXPECT_EQ(first.Read(2 * kFrameSize),
              Concat(QueryBytes(5, cmdReadModel), QueryBytes(5, cmdReadModel)));
    EXPECT_TRUE(second.Drain(50ms).empty());
    t.Advance(250ms); // phase 0 closes it
    EXPECT_FALSE(link.CommOpen());
    EXPECT_TRUE(link.Searching());
}

// A folder of things a port may be mapped to that are no serial line.
struct NotSerialPaths {
    NotSerialPaths() {
        char pattern[] = "/tmp/linksearchXXXXXX";
        folder = ::mkdtemp(pattern);
        file = folder + "/file";
        ::close(::creat(file.c_str(), 0600));
        socketPath = folder + "/socket";
        sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
        ::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    ~NotSerialPaths() {
        ::close(sock);
        ::unlink(socketPath.c_str());
        ::unlink(file.c_str());
        ::rmdir(folder.c_str());
    }
    std::string folder, file, socketPath;
    int sock = -1;
};

TEST(PortSearch, SaysOnceWhyAPortIsPassedByAndThatNothingWasFound) {
    NotSerialPaths paths;
    LinkUnderTest t({{1, paths.folder},
                     {2, paths.file},
                     {3, "/dev/null"},
                     {4, paths.socketPath},
                     {5, paths.folder + "/gone"}});
    const std::vector<std::string> whys = {
        paths.folder + " (COM1) is a directory, not a serial device.",
        paths.file + " (COM2) is not a serial device.",
        "/dev/null (COM3) is not a serial device.",
        paths.socketPath + " (COM4) cannot be opened: No such device or address.",
    };
    std::vector<std::string> firstSearch = whys;
    firstSearch.push_back("No device was found!");

    StartSearch(*t.link);
    t.Advance(250ms * 11);
    EXPECT_EQ(t.messages, firstSearch);
    EXPECT_EQ(t.reports, std::vector<std::int32_t>{-1});

    // The host searches again and again while the supply stays away: every
    // give-up reports, none of them repeats what was said.
    for (int retry = 0; retry < 3; ++retry) {
        StartSearch(*t.link);
        t.Advance(250ms * 11);
    }
    EXPECT_EQ(t.messages, firstSearch);
    EXPECT_EQ(t.reports, std::vector<std::int32_t>(4, -1));

    // A supply that answers ends the outage; the next one is told about again.
    PtyPair supply;
    (*t.ports)[6] = supply.SlavePath();
    StartSearch(*t.link);
    t.Advance(250ms * 7); // COM1-5 passed by, COM6 opened, read-model sent
    supply.Write(BuildModelReply(0, "43050", "12"));
    ASSERT_TRUE(PumpUntil(*t.link, [&] { return t.reports.back() == SUPPLYLINK_REPLY_MODEL; }));
    t.ports->erase(6);
    t.messages.clear();
    StartSearch(*t.link);
    t.Advance(250ms * 11);
    EXPECT_EQ(t.messages, firstSearch);

    // So is a host that chooses a port itself (a new setting from the user).
    t.messages.clear();
    t.link->SetCommPort(3);
    EXPECT_EQ(t.messages, std::vector<std::string>{whys[2]});
    StartSearch(*t.link);
    t.Advance(250ms * 11);
    std::vector<std::string> afterChoice = {whys[2]};
    afterChoice.insert(afterChoice.end(), firstSearch.begin(), firstSearch.end());
    EXPECT_EQ(t.messages, afterChoice);
}

} // namespace
