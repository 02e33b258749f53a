// Small language folders for the tests: a temporary folder holding
// CountryName.Txt and data files built with the same writer the build uses.
#pragma once

#include "LanguageSource.h"
#include "common/StringRecord.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace ln::test {

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/ln-language-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        path_ = made != nullptr ? std::string(made) + "/" : std::string();
    }
    ~TempFolder() {
        const std::string command = "rm -rf '" + path_ + "'";
        if (!path_.empty() && std::system(command.c_str()) != 0) {
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(path_ + name, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

private:
    std::string path_;
};

// A 1 x 1 bitmap file image (file header, info header, one padded pixel row).
inline std::string TinyBitmap() {
    std::ostringstream out;
    out << "BM";
    WriteI32(out, 14 + 40 + 4);
    WriteI32(out, 0);
    WriteI32(out, 14 + 40);
    WriteI32(out, 40);
    WriteI32(out, 1);
    WriteI32(out, 1);
    WriteU16(out, 1);
    WriteU16(out, 24);
    for (int i = 0; i < 6; ++i)
        WriteI32(out, 0);
    WriteI32(out, 0x00FF8000);
    return out.str();
}

// An icon file image with one 1 x 1 entry whose image is 8 opaque bytes.
inline std::string TinyIcon() {
    std::ostringstream out;
    WriteU16(out, 0);
    WriteU16(out, 1);
    WriteU16(out, 1);
    out << '\x01' << '\x01' << '\0' << '\0';
    WriteU16(out, 1);
    WriteU16(out, 32);
    WriteI32(out, 8);
    WriteI32(out, 6 + 16);
    out << std::string(8, '\x7F');
    return out.str();
}

// "T0", "T1", ... unless texts are given.
inline std::vector<std::string> NumberedTexts(int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back("T" + std::to_string(i));
    return texts;
}

inline std::string LanguageFileBytes(const std::vector<std::string>& texts) {
    data::LanguageFileParts parts;
    parts.texts = texts;
    parts.trailer1 = "first trailer";
    parts.trailer2 = "second trailer";
    parts.bitmap1 = TinyBitmap();
    parts.bitmap2 = TinyBitmap();
    parts.icon = TinyIcon();
    std::ostringstream out;
    data::WriteLanguageFile(out, parts);
    return out.str();
}

} // namespace ln::test
