// What a harness uses to report a broken promise: libFuzzer (and the replay) take
// an abort as a finding and keep the input that caused it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <sstream>
#include <string>

namespace ln::test {

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}

#define LN_FUZZ_CHECK(condition)                                                                   \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::ln::test::Fail(#condition);                                                          \
    } while (false)

inline std::string Bytes(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// The input as a file the readers can take.
inline std::istringstream Stream(const std::uint8_t* data, std::size_t size) {
    return std::istringstream(Bytes(data, size), std::ios::in | std::ios::binary);
}

} // namespace ln::test
