// The language the user runs in, as the 16-bit language identifier that the
// language index file is keyed by. Linux has no such number, so it is derived
// from the user's locale settings.
#pragma once

#include <cstdint>
#include <string>

namespace ln {

// US English: what an unknown locale, "C" or "POSIX" counts as.
constexpr std::uint16_t kDefaultLanguageId = 0x0409;

// "de_DE.UTF-8", "zh_CN", "sr_RS@latin", "C" ... -> 0x0407, 0x0804, ...
std::uint16_t LanguageIdFromLocale(const std::string& locale);

// The first non-empty of LC_ALL, LC_MESSAGES and LANG, as above.
std::uint16_t SystemLanguageId();

// "0x" followed by four upper-case hexadecimal digits, e.g. "0x040C".
std::string LanguageCodeText(std::uint16_t languageId);

} // namespace ln
