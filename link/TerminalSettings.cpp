#include "TerminalSettings.h"

#include "CustomBaudRate.h"

#include "common/LineSpeed.h"

#include <cerrno>

namespace supplylink {

namespace {

struct SpeedEntry {
    int baud;
    speed_t code;
};

constexpr SpeedEntry kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

bool StandardSpeed(int baud, speed_t& code) {
    for (const SpeedEntry& entry : kSpeeds)
        if (entry.baud == baud) {
            code = entry.code;
            return true;
        }
    return false;
}

tcflag_t ParityFlags(std::uint8_t parity) {
    switch (parity) {
    case 1: // odd
        return PARENB | PARODD;
    case 2: // even
        return PARENB;
    case 3: // mark: odd sense on a stick parity bit
        return PARENB | CMSPAR | PARODD;
    case 4: // space
        return PARENB | CMSPAR;
    default:
        return 0;
    }
}

} // namespace

void ComposeLineSettings(termios& settings, std::uint8_t parity) {
    // Every flag is set explicitly: cfmakeraw() would leave IXOFF as it found it.
    // IXOFF lets the driver hold the supply off when our queue fills; IXON stays
    // off so that 0x11 and 0x13 inside a frame reach us as data. Parity errors are
    // not checked on input (INPCK off) and no byte is translated or dropped.
    const speed_t in = ::cfgetispeed(&settings);
    const speed_t out = ::cfgetospeed(&settings);
    settings.c_iflag = IXOFF;
    settings.c_oflag = 0;
    settings.c_cflag = CS8 | CREAD | CLOCAL | ParityFlags(parity);
    settings.c_lflag = 0;
    for (cc_t& c : settings.c_cc)
        c = 0;
    settings.c_cc[VSTART] = 0x11;
    settings.c_cc[VSTOP] = 0x13;
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    ::cfsetispeed(&settings, in);
    ::cfsetospeed(&settings, out);
}

bool ApplyLineSettings(int fd, int baud, std::uint8_t parity) {
    if (!ln::LineSpeedAccepted(baud)) {
        errno = EINVAL;
        return false;
    }
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        return false;

    ComposeLineSettings(settings, parity);

    speed_t code = B9600;
    const bool standard = StandardSpeed(baud, code);
    if (standard) {
        ::cfsetispeed(&settings, code);
        ::cfsetospeed(&settings, code);
    }
    if (::tcsetattr(fd, TCSANOW, &settings) != 0)
        return false;
    return standard || SetCustomBaudRate(fd, baud);
}

bool ApplyBaudRate(int fd, int baud) {
    if (!ln::LineSpeedAccepted(baud)) {
        errno = EINVAL;
        return false;
    }
    speed_t code = B9600;
    if (!StandardSpeed(baud, code))
        return SetCustomBaudRate(fd, baud);
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        return false;
    ::cfsetispeed(&settings, code);
    ::cfsetospeed(&settings, code);
    return ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

} // namespace supplylink
