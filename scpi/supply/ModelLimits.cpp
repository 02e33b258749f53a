#include "supply/ModelLimits.h"

#include "common/ModelTableText.h"

#include <sstream>
#include <vector>

namespace ln::scpi {

extern const char* const kShippedModelTableText;

namespace {

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

const std::vector<ModelLimits>& ShippedLimits() {
    static const std::vector<ModelLimits> limits = [] {
        std::vector<ModelLimits> list;
        std::istringstream in(kShippedModelTableText);
        // The table is checked by the build's own tests; should it ever be
        // broken, no model is known and MIN/MAX simply report that.
        try {
            for (const auto& row : ParseModelTableText(in, ModelNote::RestOfLine))
                list.push_back({row.name, row.maxVoltageValue, row.maxCurrentValue});
        } catch (const ModelTableTextError&) {
        }
        return list;
    }();
    return limits;
}

} // namespace

std::optional<ModelLimits> FindModelLimits(const std::string& model) {
    const std::string wanted = Trimmed(model);
    for (const ModelLimits& limits : ShippedLimits()) {
        if (Trimmed(limits.name) == wanted && !wanted.empty())
            return limits;
    }
    return std::nullopt;
}

} // namespace ln::scpi
