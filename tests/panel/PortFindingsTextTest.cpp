#include "panel/PortFindingsText.h"

#include "SupplyLinkProj/supplylink.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace ln;
using Finding = ISupplyLinkHost::PortFinding;

TEST(PortFindingsText, SaysWhyEachPortGaveNothing) {
    const struct {
        const char* name;
        std::vector<Finding> findings;
        std::string text;
    } cases[] = {
        {"nothing tried", {}, ""},
        {"busy",
         {{1, SUPPLYLINK_ERROR_PORT_BUSY, EBUSY, "/dev/ttyUSB0"}},
         "COM1 (/dev/ttyUSB0): busy: another program holds it (ln4300-scpi, a terminal program "
         "or another LN4300 window); close it and try again"},
        {"missing device",
         {{2, SUPPLYLINK_ERROR_PORT_NOT_FOUND, ENOENT, "/dev/ttyUSB7"}},
         "COM2 (/dev/ttyUSB7): not present"},
        {"permission",
         {{3, SUPPLYLINK_ERROR_PORT_ACCESS_DENIED, EACCES, "/dev/ttyS0"}},
         "COM3 (/dev/ttyS0): permission denied: add yourself to the group dialout (sudo "
         "usermod -aG dialout $USER), then log out and in again"},
        {"no answer",
         {{1, SUPPLYLINK_ERROR_NO_DEVICE, 0, "/dev/pts/4"}},
         "COM1 (/dev/pts/4): no answer: the port opened, but no supply answered (is it switched "
         "on, connected, and set to the baud rate and address of Config?)"},
        {"other failure",
         {{5, SUPPLYLINK_ERROR_PORT_OPEN_FAILED, EIO, "/dev/ttyACM0"}},
         "COM5 (/dev/ttyACM0): cannot be opened: Input/output error"},
        {"ports without a device share a line",
         {{1, SUPPLYLINK_ERROR_PORT_BUSY, EBUSY, "/dev/ttyUSB0"},
          {2, SUPPLYLINK_ERROR_PORT_NOT_FOUND, 0, ""},
          {3, SUPPLYLINK_ERROR_PORT_NOT_FOUND, 0, ""},
          {4, SUPPLYLINK_ERROR_PORT_NOT_FOUND, 0, ""},
          {5, SUPPLYLINK_ERROR_NO_DEVICE, 0, "/dev/ttyS0"},
          {6, SUPPLYLINK_ERROR_PORT_NOT_FOUND, 0, ""}},
         "COM1 (/dev/ttyUSB0): busy: another program holds it (ln4300-scpi, a terminal program "
         "or another LN4300 window); close it and try again\n"
         "COM2 to COM4: not present\n"
         "COM5 (/dev/ttyS0): no answer: the port opened, but no supply answered (is it switched "
         "on, connected, and set to the baud rate and address of Config?)\n"
         "COM6: not present"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PortFindingsText(c.findings), c.text);
    }
    EXPECT_TRUE(IsNoSupplyFound(SUPPLYLINK_ERROR_NO_DEVICE));
    EXPECT_FALSE(IsNoSupplyFound(SUPPLYLINK_ERROR_PORT_ACCESS_DENIED));
}
