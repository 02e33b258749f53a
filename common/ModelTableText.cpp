#include "common/ModelTableText.h"

#include "common/NumberText.h"
#include "common/SourceLines.h"

namespace ln {

namespace {

[[noreturn]] void FailAt(const SourceLine& line, const std::string& problem) {
    throw ModelTableTextError("line " + std::to_string(line.number) + ": " + problem);
}

double ReadNumber(const SourceLine& line, const std::string& text, const char* what) {
    double value = 0;
    try {
        value = TextToFloat(text);
    } catch (const InvalidNumberError& error) {
        FailAt(line, std::string(what) + ": " + error.what());
    }
    if (!(value >= 0))
        FailAt(line, std::string(what) + " must not be negative");
    return value;
}

int ReadDecimals(const SourceLine& line, const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 3 || std::stoi(text) > 255)
        FailAt(line, "decimals '" + text + "' must be a whole number 0..255");
    return std::stoi(text);
}

// The note is what follows the fifth separator, so that it may hold ';' itself.
std::string RestAfterFields(const std::string& text, std::size_t fields) {
    std::string::size_type start = 0;
    for (std::size_t i = 0; i < fields; ++i)
        start = text.find(';', start) + 1;
    return text.substr(start);
}

} // namespace

std::vector<ModelTableRow> ParseModelTableText(std::istream& text, ModelNote note) {
    std::vector<ModelTableRow> rows;
    for (const auto& line : ReadDataLines(text)) {
        const auto fields = SplitFields(line.text, ';');
        if (note == ModelNote::SixthField && fields.size() != 6)
            FailAt(line,
                   "expected 6 fields separated by ';', found " + std::to_string(fields.size()));
        if (note == ModelNote::RestOfLine && fields.size() < 5)
            FailAt(line, "expected at least 5 fields separated by ';', found " +
                             std::to_string(fields.size()));
        ModelTableRow row;
        row.line = line.number;
        row.name = Trim(fields[0]);
        row.maxVoltage = Trim(fields[1]);
        row.maxCurrent = Trim(fields[2]);
        row.extra = Trim(fields[3]);
        row.decimals = Trim(fields[4]);
        row.note = fields.size() > 5 ? Trim(RestAfterFields(line.text, 5)) : std::string();
        if (row.name.size() != 4 && row.name.size() != 5)
            FailAt(line, "model name '" + row.name + "' must have 4 or 5 characters");
        row.maxVoltageValue = ReadNumber(line, row.maxVoltage, "maximum voltage");
        row.maxCurrentValue = ReadNumber(line, row.maxCurrent, "maximum current");
        row.extraValue = ReadNumber(line, row.extra, "the further value");
        row.decimalsValue = ReadDecimals(line, row.decimals);
        rows.push_back(row);
    }
    if (rows.empty() || rows.size() > 256)
        throw ModelTableTextError("a model table needs 1 to 256 models, found " +
                                  std::to_string(rows.size()));
    return rows;
}

} // namespace ln
