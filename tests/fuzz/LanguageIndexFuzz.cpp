// CountryName.Txt: any bytes give a file name, no match, or InputOutputError; a
// name never holds a line end and is never longer than a kept line allows. The
// first two bytes choose the language looked for, so codes of the input match.
#include "FuzzCheck.h"
#include "language/LanguageId.h"
#include "language/LanguageIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const auto language = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
    std::istringstream index = ln::test::Stream(data + 2, size - 2);
    std::optional<std::string> name;
    try {
        name = ln::FindLanguageFile(index, ln::LanguageCodeText(language));
    } catch (const ln::InputOutputError&) {
        LN_FUZZ_CHECK(size - 2 > ln::kMaxIndexFileSize);
        return 0;
    }
    if (name) {
        LN_FUZZ_CHECK(name->size() <= ln::kMaxIndexLineLength - 7);
        LN_FUZZ_CHECK(name->find('\n') == std::string::npos);
    }
    return 0;
}
