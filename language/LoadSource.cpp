#include "language/LoadSource.h"

#include "language/CodePage.h"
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
        throw InputOutputError(reason == ENOENT ? "File not found: \"" + indexPath + "\""
                                                : std::string(std::strerror(reason)));
    }

    const std::optional<std::string> name = FindLanguageFile(index, languageCode_);
    if (!name)
        return {};
    loaded_ = !name->empty() && IsRegularFile(PathOf(*name));
    return *name;
}

void TLoadSource::ReadSource() {
    if (!loaded_)
        return;
    const std::string path = PathOf(sourceFileName_);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw InputOutputError("Cannot open file \"" + path + "\". " + std::strerror(errno));

    ReadLanguageData(in, data_);
}

const std::string& TLoadSource::GetText(int index) const {
    if (index < 0 || index >= Count())
        throw ListIndexError("List index out of bounds (" + std::to_string(index) + ")");
    return data_.texts[static_cast<std::size_t>(index)];
}

std::string TLoadSource::GetDisplayText(int index) const {
    return DecodeCodePage(GetText(index), codePage_);
}

} // namespace ln
