// The language text table: the numbered texts that replace the windows' built-in
// captions when a translation for the user's language is installed.
//
// CountryName.Txt (in the program's folder) maps language codes to data files:
// each line is the code "0x" + four upper-case hex digits, one separator
// character, then the data file's name. The data file holds a count (only its low
// byte counts), that many entries of two string records (the second is the text),
// two trailer strings, two bitmap file images and an icon file image.
#pragma once

#include "language/LanguageData.h"
#include "language/LanguageIndex.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace ln {

// GetText beyond the table: "List index out of bounds (%d)".
class ListIndexError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

class TLoadSource {
public:
    static constexpr const char* kIndexFileName = kLanguageIndexFileName;

    // Runs LocateSource for the language. folder is where CountryName.Txt and the
    // data file live (normally the program's folder); empty means the working folder.
    // Throws InputOutputError when CountryName.Txt cannot be opened.
    explicit TLoadSource(std::string folder, std::uint16_t languageId);
    // The program's folder and the user's language.
    TLoadSource();

    // Finds the data file named for LanguageCode() and sets Loaded(); returns the
    // name ("" when no line matches). Called by the constructor.
    std::string LocateSource();

    // When Loaded(), reads the data file into the table. On a damaged file the error
    // propagates and the entries read before it stay in the table.
    void ReadSource();

    // The text of index as stored in the file (bytes in the language's code page).
    const std::string& GetText(int index) const;
    // The same text decoded to UTF-8 for display.
    std::string GetDisplayText(int index) const;

    bool Loaded() const { return loaded_; }
    const std::string& LanguageCode() const { return languageCode_; }
    const std::string& SourceFileName() const { return sourceFileName_; }
    std::uint16_t LanguageId() const { return languageId_; }
    // The ANSI code page the texts are written in.
    int CodePage() const { return codePage_; }
    int Count() const { return static_cast<int>(data_.texts.size()); }

    // Kept with the table as read from the end of the data file; nothing uses them.
    const std::string& TrailerString1() const { return data_.trailer1; }
    const std::string& TrailerString2() const { return data_.trailer2; }
    const std::string& Bitmap1() const { return data_.bitmap1; }
    const std::string& Bitmap2() const { return data_.bitmap2; }
    const std::string& Icon() const { return data_.icon; }

private:
    std::string PathOf(const std::string& name) const;

    std::string folder_;
    std::uint16_t languageId_;
    int codePage_;
    std::string languageCode_;
    std::string sourceFileName_;
    bool loaded_ = false;
    LanguageData data_;
};

} // namespace ln
