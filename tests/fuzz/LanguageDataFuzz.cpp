// The language data file: a damaged file is a FileFormatError and nothing else,
// and what was read stays within the file: at most 255 texts, pictures no larger
// than the input.
#include "FuzzCheck.h"
#include "common/StringRecord.h"
#include "language/LanguageData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in = ln::test::Stream(data, size);
    ln::LanguageData table;
    try {
        ln::ReadLanguageData(in, table);
    } catch (const ln::FileFormatError&) {
    }
    LN_FUZZ_CHECK(table.texts.size() <= 255);
    for (const std::string* picture : {&table.bitmap1, &table.bitmap2, &table.icon})
        LN_FUZZ_CHECK(picture->size() <= size);
    return 0;
}
