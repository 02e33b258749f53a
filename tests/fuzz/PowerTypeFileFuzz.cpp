// PowerType.dat: a damaged model table is a FileFormatError and nothing else; a
// table that reads holds between 1 and kMaxPowerTypes models with finite limits.
#include "FuzzCheck.h"
#include "common/StringRecord.h"
#include "panel/PowerTypes.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in = ln::test::Stream(data, size);
    std::vector<ln::TPowerType> table;
    try {
        table = ln::ReadPowerTypes(in);
    } catch (const ln::FileFormatError&) {
        return 0;
    }
    LN_FUZZ_CHECK(!table.empty() && table.size() <= static_cast<std::size_t>(ln::kMaxPowerTypes));
    for (const ln::TPowerType& type : table) {
        LN_FUZZ_CHECK(std::isfinite(type.MaxVoltage) && std::isfinite(type.MaxCurrent));
        LN_FUZZ_CHECK(ln::FindPowerType(table, type.Name) != nullptr);
    }
    return 0;
}
