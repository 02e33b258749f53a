// The shared binary readers against their writers. The input is read twice: as a
// run of string records, then as a run of numbers whose kinds cycle through
// u8, u16, i32 and double. Each value written back must give exactly the bytes it
// was read from (a record's terminator is written as 0 whatever it was); a short
// input ends the run with FileFormatError and nothing else.
#include "FuzzCheck.h"
#include "common/StringRecord.h"

namespace {

using ln::test::Bytes;

// The bytes the reader consumed: the input from `from` to the stream's position.
std::string Consumed(std::istringstream& in, const std::string& input, std::size_t from) {
    const auto at = static_cast<std::size_t>(in.tellg());
    return input.substr(from, at - from);
}

// One output stream for every value: building a stream costs more than the read.
std::string Written(std::ostringstream& out) {
    std::string bytes = out.str();
    out.str(std::string());
    return bytes;
}

void Records(const std::string& input, std::ostringstream& out) {
    std::istringstream in(input, std::ios::in | std::ios::binary);
    for (std::size_t from = 0; from < input.size(); from = static_cast<std::size_t>(in.tellg())) {
        std::string text;
        try {
            text = ln::ReadStringRecord(in, "a record");
        } catch (const ln::FileFormatError&) {
            return;
        }
        std::string expected = Consumed(in, input, from);
        LN_FUZZ_CHECK(expected.size() == text.size() + 3);
        expected.back() = '\0';
        ln::WriteStringRecord(out, text);
        LN_FUZZ_CHECK(Written(out) == expected);
    }
}

void Numbers(const std::string& input, std::ostringstream& out) {
    std::istringstream in(input, std::ios::in | std::ios::binary);
    for (std::size_t kind = 0, from = 0; from < input.size();
         ++kind, from = static_cast<std::size_t>(in.tellg())) {
        try {
            switch (kind % 4) {
            case 0:
                ln::WriteU8(out, ln::ReadU8(in, "a byte"));
                break;
            case 1:
                ln::WriteU16(out, ln::ReadU16(in, "a 16-bit number"));
                break;
            case 2:
                ln::WriteI32(out, ln::ReadI32(in, "a 32-bit number"));
                break;
            default:
                ln::WriteDouble(out, ln::ReadDouble(in, "a double"));
                break;
            }
        } catch (const ln::FileFormatError&) {
            return;
        }
        LN_FUZZ_CHECK(Written(out) == Consumed(in, input, from));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = Bytes(data, size);
    std::ostringstream out(std::ios::out | std::ios::binary);
    Records(input, out);
    Numbers(input, out);
    return 0;
}
