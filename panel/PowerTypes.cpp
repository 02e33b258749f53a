#include "panel/PowerTypes.h"

#include "common/NumberText.h"
#include "common/StringRecord.h"
#include "panel/DataFile.h"

#include <algorithm>
#include <cctype>

namespace ln {

namespace {

// The table's numbers were written with either decimal separator, depending on
// the locale of whoever made the file.
double ParseNumber(std::string text, const std::string& what) {
    std::replace(text.begin(), text.end(), ',', '.');
    try {
        return TextToFloat(text);
    } catch (const InvalidNumberError&) {
        throw FileFormatError("Invalid number '" + text + "' in " + what);
    }
}

std::uint8_t ParseDecimals(const std::string& text, const std::string& what) {
    std::size_t pos = 0;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        negative = text[pos++] == '-';
    const std::size_t digitsFrom = pos;
    std::uint32_t value = 0;
    for (; pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])); ++pos)
        value = value * 10u + static_cast<std::uint32_t>(text[pos] - '0'); // wraps; low byte kept
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    if (pos == digitsFrom || pos != text.size())
        throw FileFormatError("Invalid integer '" + text + "' in " + what);
    if (negative)
        value = 0u - value;
    return static_cast<std::uint8_t>(value & 0xFFu);
}

} // namespace

std::vector<TPowerType> ReadPowerTypes(std::istream& in) {
    const std::int32_t count = ReadI32(in, "the model count");
    // The count includes one slot that holds no record.
    const std::int64_t records = static_cast<std::int64_t>(count) - 1;
    if (records < 1 || records > kMaxPowerTypes)
        throw FileFormatError("Model count " + std::to_string(count) + " is out of range (2 to " +
                              std::to_string(kMaxPowerTypes + 1) + ")");
    std::vector<TPowerType> table;
    table.reserve(static_cast<std::size_t>(records));
    for (std::int64_t i = 0; i < records; ++i) {
        const std::string where = "model " + std::to_string(i + 1);
        TPowerType type;
        type.Name = ReadStringRecord(in, "the name of " + where);
        // A supply whose fifth model byte is 0 reports four letters and a space.
        if (type.Name.size() == 4)
            type.Name += ' ';
        type.MaxVoltage =
            ParseNumber(ReadStringRecord(in, "the maximum voltage of " + where), where);
        type.MaxCurrent =
            ParseNumber(ReadStringRecord(in, "the maximum current of " + where), where);
        type.ExtraValue = ParseNumber(ReadStringRecord(in, "the third number of " + where), where);
        type.Decimals = ParseDecimals(ReadStringRecord(in, "the decimals of " + where), where);
        ReadStringRecord(in, "the note of " + where);
        table.push_back(std::move(type));
    }
    return table;
}

std::vector<TPowerType> LoadPowerTypes(const std::string& fileName) {
    std::ifstream in = OpenForReading(fileName);
    try {
        return ReadPowerTypes(in);
    } catch (const FileFormatError& e) {
        throw StartupFileError("File \"" + fileName + "\" is damaged: " + e.what());
    }
}

const TPowerType* FindPowerType(const std::vector<TPowerType>& table, const std::string& model) {
    for (const TPowerType& type : table)
        if (type.Name == model)
            return &type;
    return nullptr;
}

} // namespace ln
