#include "language/LanguageId.h"

#include <unicode/uloc.h>

#include <cstdio>
#include <cstdlib>

namespace ln {

namespace {

std::uint16_t LcidOf(const char* icuLocale) {
    // The upper bits hold a sort identifier; the language identifier is the low word.
    return static_cast<std::uint16_t>(uloc_getLCID(icuLocale) & 0xFFFF);
}

bool IsNeutral(std::uint16_t id) {
    return id != 0 && (id >> 10) == 0;
}

} // namespace

std::uint16_t LanguageIdFromLocale(const std::string& locale) {
    if (locale.empty())
        return kDefaultLanguageId;
    // ICU reads POSIX names only after canonicalisation: "de_DE.UTF-8" -> "de_DE",
    // "sr_RS@latin" -> the Latin-script variant.
    char canonical[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_canonicalize(locale.c_str(), canonical, sizeof canonical, &status);
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING)
        return kDefaultLanguageId;

    std::uint16_t id = LcidOf(canonical);
    if (IsNeutral(id)) {
        // A bare language such as "de" names no country; Windows would report the
        // language's main country, which is what ICU's likely subtags give.
        char likely[ULOC_FULLNAME_CAPACITY] = {};
        status = U_ZERO_ERROR;
        uloc_addLikelySubtags(canonical, likely, sizeof likely, &status);
        if (U_SUCCESS(status)) {
            char minimal[ULOC_FULLNAME_CAPACITY] = {};
            // Keep the script only where it matters (zh_Hans_CN -> zh_CN).
            char language[ULOC_LANG_CAPACITY] = {};
            char country[ULOC_COUNTRY_CAPACITY] = {};
            UErrorCode partStatus = U_ZERO_ERROR;
            uloc_getLanguage(likely, language, sizeof language, &partStatus);
            uloc_getCountry(likely, country, sizeof country, &partStatus);
            std::snprintf(minimal, sizeof minimal, "%s_%s", language, country);
            const std::uint16_t regional = LcidOf(minimal);
            if (regional != 0)
                id = regional;
        }
    }
    return id == 0 ? kDefaultLanguageId : id;
}

std::uint16_t SystemLanguageId() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return LanguageIdFromLocale(value);
    }
    return kDefaultLanguageId;
}

std::string LanguageCodeText(std::uint16_t languageId) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(languageId));
    return text;
}

} // namespace ln
