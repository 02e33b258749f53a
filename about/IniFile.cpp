#include "about/IniFile.h"

#include <algorithm>
#include <fstream>

namespace ln {

namespace {

std::string Trimmed(const std::string& text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Letter case of ASCII letters only: bytes of a code page's other letters stay as
// they are, so no locale can make two different names equal.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

} // namespace

IniFile IniFile::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return IniFile();
    return Parse(in);
}

IniFile IniFile::Parse(std::istream& in) {
    IniFile file;
    std::string section;
    bool inSection = false; // keys before the first section belong to none
    std::string line;
    while (std::getline(in, line)) {
        const std::string text = Trimmed(line);
        if (text.empty() || text[0] == ';')
            continue;
        if (text[0] == '[') {
            const std::size_t close = text.find(']');
            if (close != std::string::npos) {
                section = Trimmed(text.substr(1, close - 1));
                inSection = true;
            }
            continue;
        }
        const std::size_t equals = text.find('=');
        if (!inSection || equals == std::string::npos)
            continue;
        file.entries_.push_back(
            {section, Trimmed(text.substr(0, equals)), Trimmed(text.substr(equals + 1))});
    }
    return file;
}

std::optional<std::string> IniFile::Value(const std::string& section,
                                          const std::string& key) const {
    for (const Entry& entry : entries_) {
        if (SameName(entry.section, section) && SameName(entry.key, key))
            return entry.value;
    }
    return std::nullopt;
}

} // namespace ln
