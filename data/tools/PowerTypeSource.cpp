#include "PowerTypeSource.h"

#include "TextSource.h"
#include "common/NumberText.h"
#include "common/StringRecord.h"

namespace ln::data {

namespace {

void CheckNumber(const SourceLine& line, const std::string& text, const char* what) {
    try {
        const double value = ln::TextToFloat(text);
        if (!(value >= 0))
            FailAt(line, std::string(what) + " must not be negative");
    } catch (const ln::InvalidNumberError& error) {
        FailAt(line, std::string(what) + ": " + error.what());
    }
}

} // namespace

std::vector<ModelLine> ParsePowerTypes(std::istream& source) {
    std::vector<ModelLine> models;
    for (const auto& line : ReadDataLines(source)) {
        const auto fields = SplitFields(line.text, ';');
        if (fields.size() != 6)
            FailAt(line,
                   "expected 6 fields separated by ';', found " + std::to_string(fields.size()));
        ModelLine model{Trim(fields[0]), Trim(fields[1]), Trim(fields[2]),
                        Trim(fields[3]), Trim(fields[4]), Trim(fields[5])};
        // The supply reports five model characters; a four-character name matches
        // one whose fifth character is empty.
        if (model.name.size() != 4 && model.name.size() != 5)
            FailAt(line, "model name '" + model.name + "' must have 4 or 5 characters");
        CheckNumber(line, model.maxVoltage, "maximum voltage");
        CheckNumber(line, model.maxCurrent, "maximum current");
        CheckNumber(line, model.extra, "the further value");
        if (model.decimals.empty() ||
            model.decimals.find_first_not_of("0123456789") != std::string::npos ||
            model.decimals.size() > 3 || std::stoi(model.decimals) > 255)
            FailAt(line, "decimals '" + model.decimals + "' must be a whole number 0..255");
        models.push_back(model);
    }
    // The program counts models with an 8-bit counter.
    if (models.empty() || models.size() > 256)
        throw SourceError("a model table needs 1 to 256 models, found " +
                          std::to_string(models.size()));
    return models;
}

void WritePowerTypes(std::ostream& out, const std::vector<ModelLine>& models) {
    // The count is one more than the records that follow.
    ln::WriteI32(out, static_cast<std::int32_t>(models.size() + 1));
    for (const auto& model : models) {
        for (const auto* field : {&model.name, &model.maxVoltage, &model.maxCurrent, &model.extra,
                                  &model.decimals, &model.note})
            ln::WriteStringRecord(out, *field);
    }
}

} // namespace ln::data
