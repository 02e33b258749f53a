// The library's trace: one line per event of the link (port opens and closes,
// frames sent and received, search steps, reply time-outs, line errors and
// failures), for whoever has to find out what happened on a line. Off unless
// SUPPLYLINK_DEBUG=1 was in the environment at load or a handler is installed.
//
// Call sites test On() before they build a line, so a trace that is off costs
// one relaxed atomic load per event and nothing else.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace supplylink::trace {

using Handler = void (*)(void* context, const char* line);

namespace detail {
extern std::atomic<bool> gOn;
}

inline bool On() {
    return detail::gOn.load(std::memory_order_relaxed);
}

// Hands "<milliseconds> <text>" to the handler, or writes it to standard error.
void Line(const std::string& text);
// "tx AA 00 26 ..." / "rx ...".
void Bytes(const char* direction, const std::uint8_t* bytes, std::size_t count);

// Null goes back to what the environment asked for.
void SetHandler(Handler handler, void* context);

// The line for a byte sequence, without the time stamp: "tx AA 00 26".
std::string BytesText(const char* direction, const std::uint8_t* bytes, std::size_t count);

} // namespace supplylink::trace
