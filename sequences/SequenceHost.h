// What the sequences need of the front panel: its limits and readings, the PC
// control check, the one way of commanding the supply (a command batch), and
// the lock of the panel's inputs while a timed run goes on.
#pragma once

#include "linkhost/SupplyLinkHost.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ln {

class ISequenceHost {
public:
    virtual ~ISequenceHost() = default;

    virtual double VoltageLimit() const = 0;
    virtual double CurrentLimit() const = 0;
    // Decimals of set-point values in the step grids.
    virtual int DisplayDecimals() const = 0;
    // The output current the panel shows: the last status reply's reading.
    virtual double MeasuredCurrent() const = 0;

    // True under PC control; otherwise tells the user and returns false.
    virtual bool PcControlGuard() = 0;
    // Replaces any batch not yet complete with one of `steps` steps that
    // prepare() fills; the poll ticks send them.
    virtual void SendBatch(std::int32_t steps,
                           const std::function<void(ISupplyLinkHost&)>& prepare) = 0;
    virtual void SetFrontPanelEnabled(bool enabled) = 0;
    // A modal message; returns after the user has seen it.
    virtual void ShowMessage(const std::string& text) = 0;
};

} // namespace ln
