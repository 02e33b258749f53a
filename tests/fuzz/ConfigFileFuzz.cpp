// Config.dat: any 60 bytes are a settings record (nothing in it can be refused),
// and writing the record back gives the same bytes, so settings the program does
// not touch survive a save. Anything shorter is a FileFormatError.
#include "FuzzCheck.h"
#include "common/StringRecord.h"
#include "panel/ConfigFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in = ln::test::Stream(data, size);
    ln::TConfigRecord config;
    try {
        config = ln::ReadConfig(in);
    } catch (const ln::FileFormatError&) {
        LN_FUZZ_CHECK(size < ln::kConfigRecordSize);
        return 0;
    }
    LN_FUZZ_CHECK(size >= ln::kConfigRecordSize);
    std::ostringstream out;
    ln::WriteConfig(out, config);
    LN_FUZZ_CHECK(out.str() == ln::test::Bytes(data, ln::kConfigRecordSize));
    return 0;
}
