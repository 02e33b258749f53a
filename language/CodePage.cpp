#include "language/CodePage.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>
#include <vector>

namespace ln {

namespace {

struct PrimaryCodePage {
    std::uint16_t primary;
    int codePage;
};

// Primary language (low 10 bits of the identifier) -> ANSI code page.
constexpr PrimaryCodePage kPrimaryCodePages[] = {
    {0x01, 1256}, // Arabic
    {0x02, 1251}, // Bulgarian
    {0x05, 1250}, // Czech
    {0x08, 1253}, // Greek
    {0x0D, 1255}, // Hebrew
    {0x0E, 1250}, // Hungarian
    {0x11, 932},  // Japanese
    {0x12, 949},  // Korean
    {0x15, 1250}, // Polish
    {0x18, 1250}, // Romanian
    {0x19, 1251}, // Russian
    {0x1B, 1250}, // Slovak
    {0x1C, 1250}, // Albanian
    {0x1E, 874},  // Thai
    {0x1F, 1254}, // Turkish
    {0x20, 1256}, // Urdu
    {0x22, 1251}, // Ukrainian
    {0x23, 1251}, // Belarusian
    {0x24, 1250}, // Slovenian
    {0x25, 1257}, // Estonian
    {0x26, 1257}, // Latvian
    {0x27, 1257}, // Lithuanian
    {0x28, 1251}, // Tajik
    {0x29, 1256}, // Persian
    {0x2A, 1258}, // Vietnamese
    {0x2F, 1251}, // Macedonian
    {0x3F, 1251}, // Kazakh
    {0x40, 1251}, // Kyrgyz
    {0x44, 1251}, // Tatar
    {0x50, 1251}, // Mongolian
    {0x6D, 1251}, // Bashkir
    {0x85, 1251}, // Sakha
};

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenConverter(int codePage) {
    // ICU knows every Windows ANSI code page under "windows-<n>"; 936 is only
    // known as "cp936".
    const std::string name =
        codePage == 936 ? std::string("cp936") : "windows-" + std::to_string(codePage);
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status) || !converter)
        throw CodePageError("Code page " + std::to_string(codePage) + " is not supported");
    return converter;
}

} // namespace

int AnsiCodePage(std::uint16_t languageId) {
    const std::uint16_t primary = languageId & 0x3FF;
    const std::uint16_t sub = languageId >> 10;
    switch (primary) {
    case 0x04: // Chinese: Traditional in Taiwan, Hong Kong and Macao, Simplified elsewhere
        return (sub == 0x01 || sub == 0x03 || sub == 0x05) ? 950 : 936;
    case 0x1A: { // Croatian, Bosnian, Serbian: the Cyrillic variants use 1251
        constexpr std::uint16_t kCyrillic[] = {0x0C1A, 0x1C1A, 0x201A, 0x281A, 0x301A, 0x6C1A};
        for (const auto cyrillic : kCyrillic)
            if (cyrillic == languageId)
                return 1251;
        return 1250;
    }
    case 0x2C: // Azerbaijani
        return sub == 0x02 ? 1251 : 1254;
    case 0x43: // Uzbek
        return sub == 0x02 ? 1251 : 1254;
    default:
        break;
    }
    for (const auto& entry : kPrimaryCodePages)
        if (entry.primary == primary)
            return entry.codePage;
    return 1252;
}

std::string DecodeCodePage(const std::string& bytes, int codePage) {
    if (bytes.empty())
        return {};
    Converter converter = OpenConverter(codePage);
    // At most one UTF-16 unit per byte, at most 3 UTF-8 bytes per unit.
    std::vector<UChar> units(bytes.size() + 1);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t unitCount =
        ucnv_toUChars(converter.get(), units.data(), static_cast<int32_t>(units.size()),
                      bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status))
        throw CodePageError("Text cannot be decoded from code page " + std::to_string(codePage));

    std::string utf8(static_cast<std::size_t>(unitCount) * 3 + 1, '\0');
    UErrorCode toStatus = U_ZERO_ERROR;
    Converter utf8Converter(ucnv_open("UTF-8", &toStatus));
    const int32_t length =
        ucnv_fromUChars(utf8Converter.get(), utf8.data(), static_cast<int32_t>(utf8.size()),
                        units.data(), unitCount, &toStatus);
    if (U_FAILURE(toStatus))
        throw CodePageError("Text cannot be converted to UTF-8");
    utf8.resize(static_cast<std::size_t>(length));
    return utf8;
}

std::string EncodeCodePage(const std::string& utf8, int codePage) {
    if (utf8.empty())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    Converter utf8Converter(ucnv_open("UTF-8", &status));
    ucnv_setToUCallBack(utf8Converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    std::vector<UChar> units(utf8.size() + 1);
    const int32_t unitCount =
        ucnv_toUChars(utf8Converter.get(), units.data(), static_cast<int32_t>(units.size()),
                      utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status))
        throw CodePageError("'" + utf8 + "' is not valid UTF-8");

    Converter converter = OpenConverter(codePage);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
    // Double-byte code pages need at most 2 bytes per UTF-16 unit.
    std::string bytes(static_cast<std::size_t>(unitCount) * 2 + 2, '\0');
    const int32_t length =
        ucnv_fromUChars(converter.get(), bytes.data(), static_cast<int32_t>(bytes.size()),
                        units.data(), unitCount, &status);
    if (U_FAILURE(status))
        throw CodePageError("'" + utf8 + "' cannot be written in code page " +
                            std::to_string(codePage));
    bytes.resize(static_cast<std::size_t>(length));
    return bytes;
}

} // namespace ln
