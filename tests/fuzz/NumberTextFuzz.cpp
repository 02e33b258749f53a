// Number texts: whatever the writer writes, the reader reads back to a value that
// writes the same text again; a text the reader takes becomes a finite value;
// anything else it refuses with InvalidNumberError. The first 8 bytes of the
// input, taken as a double, feed the writer; the whole input, as text, the reader.
#include "FuzzCheck.h"
#include "common/NumberText.h"

#include <cmath>
#include <cstring>

namespace {

void WrittenTextReadsBack(double value) {
    if (!std::isfinite(value))
        return;
    const std::string text = ln::FloatToText(value);
    double again = 0;
    try {
        again = ln::TextToFloat(text);
    } catch (const ln::InvalidNumberError&) {
        ln::test::Fail(("written text does not read back: " + text).c_str());
    }
    LN_FUZZ_CHECK(ln::FloatToText(again) == text);
    // 15 significant digits: within one part in 10^14 of the value written.
    LN_FUZZ_CHECK(std::fabs(again - value) <= std::fabs(value) * 1e-14);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= sizeof(double)) {
        double value = 0;
        std::memcpy(&value, data, sizeof value);
        WrittenTextReadsBack(value);
    }
    double value = 0;
    try {
        value = ln::TextToFloat(ln::test::Bytes(data, size));
    } catch (const ln::InvalidNumberError&) {
        return 0;
    }
    LN_FUZZ_CHECK(std::isfinite(value));
    WrittenTextReadsBack(value);
    return 0;
}
