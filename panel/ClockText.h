// The status bar's clock: "   <weekday>, mm dd, yyyy  hh:mm:ss".
#pragma once

#include <ctime>
#include <string>

namespace ln {

// Where the panel's notion of "now" comes from; tests put a fixed time here.
class IClock {
public:
    virtual ~IClock() = default;
    virtual std::tm LocalNow() const = 0;
};

class SystemClock : public IClock {
public:
    std::tm LocalNow() const override;
};

// The weekday is written with the C library's time locale, so it comes out in
// the user's language once the program has adopted the environment's LC_TIME.
std::string FormatClockText(const std::tm& local);

} // namespace ln
