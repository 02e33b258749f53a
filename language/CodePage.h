// Texts in language files are byte strings in the Windows ANSI code page of
// their language. These helpers pick that code page and convert to and from
// UTF-8, which is what the windows display.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ln {

class CodePageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// 936 for Simplified Chinese, 1251 for Cyrillic languages, 1252 for Western
// European ones and for anything not known, and so on.
int AnsiCodePage(std::uint16_t languageId);

// Bytes that the code page does not define come out as U+FFFD; decoding never fails
// for a known code page. An unknown code page is a CodePageError.
std::string DecodeCodePage(const std::string& bytes, int codePage);

// Characters the code page cannot hold are a CodePageError naming the text, so a
// translation is never written with silent substitutions.
std::string EncodeCodePage(const std::string& utf8, int codePage);

} // namespace ln
