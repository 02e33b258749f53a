#include "PowerTypeSource.h"

#include "TextSource.h"
#include "common/StringRecord.h"

namespace ln::data {

std::vector<ModelTableRow> ParsePowerTypes(std::istream& source) {
    try {
        return ParseModelTableText(source, ModelNote::SixthField);
    } catch (const ModelTableTextError& error) {
        throw SourceError(error.what());
    }
}

void WritePowerTypes(std::ostream& out, const std::vector<ModelTableRow>& models) {
    // The count is one more than the records that follow.
    ln::WriteI32(out, static_cast<std::int32_t>(models.size() + 1));
    for (const auto& model : models) {
        for (const auto* field : {&model.name, &model.maxVoltage, &model.maxCurrent, &model.extra,
                                  &model.decimals, &model.note})
            ln::WriteStringRecord(out, *field);
    }
}

} // namespace ln::data
