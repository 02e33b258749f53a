#include "Trace.h"

#include "SupplyFrame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace supplylink::trace {

namespace {

bool AskedForByEnvironment() {
    const char* value = std::getenv("SUPPLYLINK_DEBUG");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

struct Sink {
    std::mutex mutex;
    Handler handler = nullptr;
    void* context = nullptr;
    bool toStandardError = AskedForByEnvironment();
};

Sink& TheSink() {
    static Sink sink;
    return sink;
}

} // namespace

namespace detail {
std::atomic<bool> gOn{TheSink().toStandardError};
}

std::string BytesText(const char* direction, const std::uint8_t* bytes, std::size_t count) {
    std::string text(direction);
    if (count > 0)
        text += ' ' + ToHex(bytes, count);
    return text;
}

void Line(const std::string& text) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%lld.%03ld ",
                  static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000,
                  (now.tv_nsec / 1000) % 1000);
    const std::string line = stamp + text;

    Sink& sink = TheSink();
    // One line at a time, also from controls on different threads, so that
    // lines never interleave and a handler need not lock.
    std::lock_guard<std::mutex> lock(sink.mutex);
    if (sink.handler)
        sink.handler(sink.context, line.c_str());
    else if (sink.toStandardError)
        std::fprintf(stderr, "%s\n", line.c_str());
}

void Bytes(const char* direction, const std::uint8_t* bytes, std::size_t count) {
    Line(BytesText(direction, bytes, count));
}

void SetHandler(Handler handler, void* context) {
    Sink& sink = TheSink();
    std::lock_guard<std::mutex> lock(sink.mutex);
    sink.handler = handler;
    sink.context = handler ? context : nullptr;
    detail::gOn.store(handler != nullptr || sink.toStandardError, std::memory_order_relaxed);
}

} // namespace supplylink::trace
