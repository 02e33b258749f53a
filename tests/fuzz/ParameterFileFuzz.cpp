// Parameter files (*.Par): any bytes are either read as a parameter set or
// refused with ParameterFileError, never more is kept than the input holds, and
// a set that was read writes out to bytes that read back to the same set.
#include "FuzzCheck.h"
#include "sequences/ParameterFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ln::TParameterSet set;
    try {
        set = ln::DecodeParameterFile(data, size, "fuzz.Par");
    } catch (const ln::ParameterFileError&) {
        return 0;
    }
    // Trailing bytes are dropped, counts of 0 or less become 0, reserved bytes
    // and failed flags are not kept: the written file is never longer.
    const std::string written = ln::EncodeParameterFile(set);
    LN_FUZZ_CHECK(written.size() <= size);
    const ln::TParameterSet reread = ln::DecodeParameterFile(
        reinterpret_cast<const std::uint8_t*>(written.data()), written.size(), "written.Par");
    LN_FUZZ_CHECK(ln::EncodeParameterFile(reread) == written);
    return 0;
}
