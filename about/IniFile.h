// An initialisation file read by the rules such files have always had: "[name]"
// opens a section, "key=value" lines follow, the value is the rest of the line
// after the first "=" with blanks trimmed and nothing else done to it (no quotes,
// lists or escapes), a line whose first non-blank character is ";" is a comment,
// section and key names match whatever their letter case, and the first
// occurrence of a key wins. Values are the file's bytes; the caller knows the
// code page.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace ln {

class IniFile {
public:
    IniFile() = default;
    // A file that cannot be opened reads as one without sections.
    static IniFile Load(const std::string& path);
    static IniFile Parse(std::istream& in);

    std::optional<std::string> Value(const std::string& section, const std::string& key) const;

private:
    struct Entry {
        std::string section;
        std::string key;
        std::string value;
    };
    std::vector<Entry> entries_;
};

} // namespace ln
