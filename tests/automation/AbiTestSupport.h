// Helpers for tests that drive the control through the public header.
#pragma once

#include "SupplyLinkProj/supplylink.h"

#include <chrono>
#include <functional>
#include <string>

namespace ln::test {

// Dispatches the control's events until done() holds or timeout passes.
bool PumpUntil(ISupplyLinkX* control, const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

// The thread's error text, "" when there is none.
std::string TakeErrorText();

// A BSTR's characters, narrowed one byte per character, and freed.
std::string TakeText(BSTR text);

} // namespace ln::test
