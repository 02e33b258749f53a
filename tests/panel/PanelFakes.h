// The panel model's view and wall clock for tests that watch little of either.
#pragma once

#include "panel/ClockText.h"
#include "panel/PanelModel.h"

#include <ctime>
#include <string>
#include <vector>

namespace ln::test {

// Keeps the messages the model shows and ignores the rest.
class MessageView : public IPanelView {
public:
    std::vector<std::string> Messages;
    void PanelChanged() override {}
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
};

// Tells the time the test sets: a zeroed date and midnight until it sets one.
class FixedClock : public IClock {
public:
    std::tm LocalNow() const override { return now; }
    std::tm now{};
};

} // namespace ln::test
