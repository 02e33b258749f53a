#include "language/LoadSource.h"

#include "common/StringRecord.h"
#include "language/CodePage.h"
#include "language/FileImages.h"
#include "language/LanguageId.h"
#include "language/ProgramFolder.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace ln {

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::uint64_t BytesLeft(std::istream& in) {
    const auto here = in.tellg();
    in.seekg(0, std::ios::end);
    const auto end = in.tellg();
    in.seekg(here);
    return end > here ? static_cast<std::uint64_t>(end - here) : 0;
}

} // namespace

TLoadSource::TLoadSource(std::string folder, std::uint16_t languageId)
    : folder_(std::move(folder)), languageId_(languageId), codePage_(AnsiCodePage(languageId)) {
    if (!folder_.empty() && folder_.back() != '/')
        folder_ += '/';
    sourceFileName_ = LocateSource();
}

TLoadSource::TLoadSource() : TLoadSource(ProgramFolder(), SystemLanguageId()) {}

std::string TLoadSource::PathOf(const std::string& name) const {
    return folder_ + name;
}

std::string TLoadSource::LocateSource() {
    loaded_ = false;
    languageCode_ = LanguageCodeText(languageId_);

    const std::string indexPath = PathOf(kIndexFileName);
    std::ifstream index(indexPath, std::ios::binary);
    if (!index) {
        const int reason = errno;
        throw InputOutputError(reason == ENOENT ? std::string("File not found")
                                                : std::string(std::strerror(reason)));
    }

    std::string line;
    while (std::getline(index, line)) {
        // Files written on Windows end their lines with CR LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > kMaxLineLength)
            line.resize(kMaxLineLength);
        if (line.size() < 6 || line.compare(0, 6, languageCode_) != 0)
            continue;
        const std::string name = line.size() > 7 ? line.substr(7) : std::string();
        loaded_ = !name.empty() && IsRegularFile(PathOf(name));
        return name;
    }
    return {};
}

void TLoadSource::ReadSource() {
    if (!loaded_)
        return;
    const std::string path = PathOf(sourceFileName_);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw InputOutputError("Cannot open file \"" + path + "\". " + std::strerror(errno));

    // Only the low byte of the count is honoured, so at most 255 entries.
    const auto count = static_cast<std::uint32_t>(ReadI32(in, "the entry count")) & 0xFF;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        ReadStringRecord(in, "the key of entry " + number);
        texts_.push_back(ReadStringRecord(in, "the text of entry " + number));
    }
    trailer1_ = ReadStringRecord(in, "the first trailer string");
    trailer2_ = ReadStringRecord(in, "the second trailer string");
    bitmap1_ = ReadBitmapImage(in, BytesLeft(in), "the first bitmap");
    bitmap2_ = ReadBitmapImage(in, BytesLeft(in), "the second bitmap");
    icon_ = ReadIconImage(in, BytesLeft(in), "the icon");
}

const std::string& TLoadSource::GetText(int index) const {
    if (index < 0 || index >= Count())
        throw ListIndexError("List index out of bounds (" + std::to_string(index) + ")");
    return texts_[static_cast<std::size_t>(index)];
}

std::string TLoadSource::GetDisplayText(int index) const {
    return DecodeCodePage(GetText(index), codePage_);
}

} // namespace ln
