#include "language/FileImages.h"

#include "common/StringRecord.h"

#include <algorithm>

namespace ln {

namespace {

std::uint32_t U32At(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::uint16_t U16At(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

} // namespace

std::string ReadBitmapImage(std::istream& in, std::uint64_t available, const std::string& what) {
    constexpr std::size_t kFileHeader = 14;
    constexpr std::size_t kSmallestInfoHeader = 12;
    std::string image = ReadBytes(in, kFileHeader, "the header of " + what);
    if (image[0] != 'B' || image[1] != 'M')
        throw FileFormatError(what + " is not a bitmap");
    const std::uint32_t size = U32At(image, 2);
    const std::uint32_t pixelsAt = U32At(image, 10);
    if (size < kFileHeader + kSmallestInfoHeader || pixelsAt > size)
        throw FileFormatError(what + " has a damaged header");
    if (size > available)
        throw FileFormatError("Unexpected end of file while reading " + what);
    image += ReadBytes(in, size - kFileHeader, what);
    return image;
}

std::string ReadIconImage(std::istream& in, std::uint64_t available, const std::string& what) {
    constexpr std::size_t kHeader = 6;
    constexpr std::size_t kEntry = 16;
    std::string image = ReadBytes(in, kHeader, "the header of " + what);
    const std::uint16_t reserved = U16At(image, 0);
    const std::uint16_t type = U16At(image, 2);
    const std::uint16_t count = U16At(image, 4);
    if (reserved != 0 || type != 1)
        throw FileFormatError(what + " is not an icon");
    if (count == 0)
        throw FileFormatError(what + " holds no image");
    const std::uint64_t directoryEnd = kHeader + std::uint64_t{count} * kEntry;
    if (directoryEnd > available)
        throw FileFormatError("Unexpected end of file while reading " + what);
    image += ReadBytes(in, directoryEnd - kHeader, "the directory of " + what);

    std::uint64_t end = directoryEnd;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = kHeader + i * kEntry;
        const std::uint64_t bytes = U32At(image, entry + 8);
        const std::uint64_t offset = U32At(image, entry + 12);
        if (offset < directoryEnd || bytes == 0)
            throw FileFormatError(what + " has a damaged directory");
        end = std::max(end, offset + bytes);
    }
    if (end > available)
        throw FileFormatError("Unexpected end of file while reading " + what);
    image += ReadBytes(in, static_cast<std::size_t>(end - directoryEnd), what);
    return image;
}

} // namespace ln
