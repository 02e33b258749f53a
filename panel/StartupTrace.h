// Start-up milestones on stderr, for the benchmark that judges how soon polling
// begins. Silent unless LN4300_STARTUP_TRACE is set, so users never see it.
// Each line is "LN4300-startup <event> <ms>", ms on the steady clock that other
// processes on the machine share (CLOCK_MONOTONIC), so a parent can line the
// events up with its own.
#pragma once

namespace ln {

void TraceStartup(const char* event);

} // namespace ln
