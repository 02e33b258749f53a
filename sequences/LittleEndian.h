// Little-endian numbers in byte buffers, independent of the host's byte order.
#pragma once

#include <cstdint>
#include <cstring>

namespace ln::le {

// On a little-endian host the file's bytes are the memory's bytes.
constexpr bool kHostIsLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

inline void PutU32(std::uint8_t* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint32_t GetU32(const std::uint8_t* in) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return v;
}

inline void PutI32(std::uint8_t* out, std::int32_t v) {
    PutU32(out, static_cast<std::uint32_t>(v));
}

inline std::int32_t GetI32(const std::uint8_t* in) {
    return static_cast<std::int32_t>(GetU32(in));
}

inline void PutDouble(std::uint8_t* out, double v) {
    if constexpr (kHostIsLittleEndian) {
        std::memcpy(out, &v, sizeof v);
        return;
    }
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

inline double GetDouble(const std::uint8_t* in) {
    if constexpr (kHostIsLittleEndian) {
        double v = 0;
        std::memcpy(&v, in, sizeof v);
        return v;
    }
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

} // namespace ln::le
