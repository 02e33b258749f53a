// Hand-made file images for the file tests, built field by field so that the
// expected bytes never come from the code under test.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ln::test {

class FileBytes {
public:
    FileBytes& Zeros(std::size_t n) {
        bytes_.append(n, '\0');
        return *this;
    }
    FileBytes& U8(std::uint8_t v) {
        bytes_ += static_cast<char>(v);
        return *this;
    }
    FileBytes& I32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            U8(static_cast<std::uint8_t>(u >> (8 * i)));
        return *this;
    }
    FileBytes& Double(double v) {
        std::uint64_t u = 0;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i)
            U8(static_cast<std::uint8_t>(u >> (8 * i)));
        return *this;
    }
    FileBytes& Text(const std::string& text) {
        U8(static_cast<std::uint8_t>(text.size() & 0xFF));
        U8(static_cast<std::uint8_t>(text.size() >> 8));
        bytes_ += text;
        return U8(0);
    }
    FileBytes& Raw(const std::string& raw) {
        bytes_ += raw;
        return *this;
    }
    const std::string& Bytes() const { return bytes_; }
    std::size_t Size() const { return bytes_.size(); }

private:
    std::string bytes_;
};

// A throw-away folder; removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;
    // Whether the folder holds an entry of that name; a dangling link counts.
    bool Has(const std::string& name) const;
    // Names of the files in the folder, sorted.
    std::vector<std::string> Names() const;

private:
    std::string path_;
};

} // namespace ln::test
