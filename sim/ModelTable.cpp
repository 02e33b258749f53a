#include "sim/ModelTable.h"

#include "common/NumberText.h"

#include <sstream>

namespace ln::sim {

namespace {

// Replies carry currents as unsigned 16-bit milliamperes and voltages as signed
// 32-bit millivolts; a model beyond that could never be reported truthfully.
constexpr double kMaxReportableCurrent = 65.535;
constexpr double kMaxReportableVoltage = 2147483.647;

std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ';'))
        fields.push_back(field);
    if (!line.empty() && line.back() == ';')
        fields.emplace_back();
    return fields;
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

double ParseNumber(const std::string& text, const std::string& what, int lineNumber) {
    try {
        return ln::TextToFloat(Trim(text));
    } catch (const std::exception&) {
        throw ModelTableError("model table line " + std::to_string(lineNumber) + ": " + what +
                              " '" + text + "' is not a number");
    }
}

} // namespace

std::vector<SimModel> ParseModelTable(const std::string& text) {
    std::vector<SimModel> models;
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        const auto where = "model table line " + std::to_string(lineNumber) + ": ";
        const auto fields = SplitFields(line);
        if (fields.size() < 5)
            throw ModelTableError(where + "expected name;maxV;maxI;extra;decimals;note");
        SimModel model;
        model.Name = Trim(fields[0]);
        if (model.Name.size() < 4 || model.Name.size() > 5)
            throw ModelTableError(where + "model name '" + model.Name +
                                  "' must have 4 or 5 characters");
        model.MaxVoltage = ParseNumber(fields[1], "maximum voltage", lineNumber);
        model.MaxCurrent = ParseNumber(fields[2], "maximum current", lineNumber);
        model.ExtraValue = ParseNumber(fields[3], "extra value", lineNumber);
        const double decimals = ParseNumber(fields[4], "decimals", lineNumber);
        if (!(model.MaxVoltage > 0 && model.MaxVoltage <= kMaxReportableVoltage))
            throw ModelTableError(where + "maximum voltage out of range");
        if (!(model.MaxCurrent > 0 && model.MaxCurrent <= kMaxReportableCurrent))
            throw ModelTableError(where + "maximum current out of range");
        if (!(decimals >= 0 && decimals <= 255))
            throw ModelTableError(where + "decimals out of range");
        model.Decimals = static_cast<int>(decimals);
        for (std::size_t i = 5; i < fields.size(); ++i)
            model.Note += (i > 5 ? ";" : "") + fields[i];
        models.push_back(model);
    }
    if (models.empty())
        throw ModelTableError("model table holds no model");
    return models;
}

const std::vector<SimModel>& ShippedModels() {
    static const std::vector<SimModel> models = ParseModelTable(kShippedModelTableText);
    return models;
}

const SimModel* FindShippedModel(const std::string& name) {
    std::string wanted = name;
    while (!wanted.empty() && wanted.back() == ' ')
        wanted.pop_back();
    for (const auto& model : ShippedModels())
        if (model.Name == wanted)
            return &model;
    return nullptr;
}

std::string ShippedModelNames() {
    std::string names;
    for (const auto& model : ShippedModels())
        names += (names.empty() ? "" : ", ") + model.Name;
    return names;
}

} // namespace ln::sim
