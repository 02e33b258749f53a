#include "language/LanguageData.h"

#include "common/StringRecord.h"
#include "language/FileImages.h"

#include <cstdint>

namespace ln {

namespace {

std::uint64_t BytesLeft(std::istream& in) {
    const auto here = in.tellg();
    in.seekg(0, std::ios::end);
    const auto end = in.tellg();
    in.seekg(here);
    return end > here ? static_cast<std::uint64_t>(end - here) : 0;
}

} // namespace

void ReadLanguageData(std::istream& in, LanguageData& data) {
    // Only the low byte of the count is honoured, so at most 255 entries.
    const auto count = static_cast<std::uint32_t>(ReadI32(in, "the entry count")) & 0xFF;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        ReadStringRecord(in, "the key of entry " + number);
        data.texts.push_back(ReadStringRecord(in, "the text of entry " + number));
    }
    data.trailer1 = ReadStringRecord(in, "the first trailer string");
    data.trailer2 = ReadStringRecord(in, "the second trailer string");
    data.bitmap1 = ReadBitmapImage(in, BytesLeft(in), "the first bitmap");
    data.bitmap2 = ReadBitmapImage(in, BytesLeft(in), "the second bitmap");
    data.icon = ReadIconImage(in, BytesLeft(in), "the icon");
}

} // namespace ln
