#include "core/ModelLimits.h"

#include "common/ModelTableText.h"

#include <sstream>
#include <vector>

namespace ln::core {

extern const char* const kShippedModelTableText;

namespace {

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

} // namespace

const std::vector<ModelLimits>& ShippedModels() {
    static const std::vector<ModelLimits> limits = [] {
        std::vector<ModelLimits> list;
        std::istringstream in(kShippedModelTableText);
        // The table is checked by the build's own tests; should it ever be
        // broken, no model is known and MIN/MAX simply report that.
        try {
            for (const auto& row : ParseModelTableText(in, ModelNote::RestOfLine))
                list.push_back(
                    {row.name, row.maxVoltageValue, row.maxCurrentValue, row.decimalsValue});
        } catch (const ModelTableTextError&) {
        }
        return list;
    }();
    return limits;
}

std::optional<ModelLimits> FindModelLimits(const std::string& model) {
    const std::string wanted = Trimmed(model);
    for (const ModelLimits& limits : ShippedModels()) {
        if (Trimmed(limits.name) == wanted && !wanted.empty())
            return limits;
    }
    return std::nullopt;
}

} // namespace ln::core
