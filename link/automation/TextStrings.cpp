// The length prefix sits in the four bytes before the first unit, so a BSTR can
// be handed to code that expects a plain NUL-terminated UTF-16 pointer and still
// carry NUL characters for code that reads the length.
#include "TextStrings.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr std::size_t kPrefix = sizeof(std::uint32_t);

char* Block(BSTR text) {
    return reinterpret_cast<char*>(text) - kPrefix;
}

} // namespace

extern "C" BSTR SupplyLink_AllocString(const char16_t* text, std::uint32_t len) {
    // The byte count must itself fit the 32-bit prefix.
    if (len > (std::numeric_limits<std::uint32_t>::max() - kPrefix - 2) / 2)
        return nullptr;
    const std::uint32_t bytes = len * 2;
    char* block = static_cast<char*>(std::malloc(kPrefix + bytes + 2));
    if (!block)
        return nullptr;
    std::memcpy(block, &bytes, kPrefix);
    BSTR units = reinterpret_cast<BSTR>(block + kPrefix);
    if (text)
        std::memcpy(units, text, bytes);
    else
        std::memset(units, 0, bytes);
    units[len] = u'\0';
    return units;
}

extern "C" std::uint32_t SupplyLink_StringLen(BSTR text) {
    if (!text)
        return 0;
    std::uint32_t bytes;
    std::memcpy(&bytes, Block(text), kPrefix);
    return bytes / 2;
}

extern "C" void SupplyLink_FreeString(BSTR text) {
    if (text)
        std::free(Block(text));
}

namespace supplylink::automation {

BSTR WidenBytes(const std::string& bytes) {
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc();
    BSTR text = SupplyLink_AllocString(nullptr, static_cast<std::uint32_t>(bytes.size()));
    if (!text)
        throw std::bad_alloc();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
    return text;
}

} // namespace supplylink::automation
