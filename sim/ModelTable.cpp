#include "sim/ModelTable.h"

#include "common/ModelTableText.h"

#include <algorithm>
#include <sstream>

namespace ln::sim {

namespace {

// Replies carry currents as unsigned 16-bit milliamperes and voltages as signed
// 32-bit millivolts; a model beyond that could never be reported truthfully.
constexpr double kMaxReportableCurrent = 65.535;
constexpr double kMaxReportableVoltage = 2147483.647;

[[noreturn]] void Fail(const std::string& problem) {
    throw ModelTableError("model table: " + problem);
}

} // namespace

std::vector<SimModel> ParseModelTable(const std::string& text) {
    std::vector<ln::ModelTableRow> rows;
    try {
        std::istringstream in(text);
        rows = ln::ParseModelTableText(in, ln::ModelNote::RestOfLine);
    } catch (const ln::ModelTableTextError& error) {
        Fail(error.what());
    }
    std::vector<SimModel> models;
    for (const auto& row : rows) {
        const auto where = "line " + std::to_string(row.line) + ": ";
        if (!(row.maxVoltageValue > 0 && row.maxVoltageValue <= kMaxReportableVoltage))
            Fail(where + "maximum voltage out of range");
        if (!(row.maxCurrentValue > 0 && row.maxCurrentValue <= kMaxReportableCurrent))
            Fail(where + "maximum current out of range");
        models.push_back(SimModel{row.name, row.maxVoltageValue, row.maxCurrentValue,
                                  row.extraValue, row.decimalsValue, row.note});
    }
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

std::string ModelListText(const std::vector<SimModel>& models) {
    const auto number = [](double value) {
        std::ostringstream text;
        text << value;
        return text.str();
    };
    std::size_t nameWidth = 0, voltWidth = 0, ampWidth = 0;
    for (const auto& model : models) {
        nameWidth = std::max(nameWidth, model.Name.size());
        voltWidth = std::max(voltWidth, number(model.MaxVoltage).size());
        ampWidth = std::max(ampWidth, number(model.MaxCurrent).size());
    }
    const auto pad = [](const std::string& text, std::size_t width, bool right) {
        const std::string fill(width - text.size(), ' ');
        return right ? fill + text : text + fill;
    };
    std::string list;
    for (const auto& model : models) {
        std::string line = pad(model.Name, nameWidth, false) + "  " +
                           pad(number(model.MaxVoltage), voltWidth, true) + " V  " +
                           pad(number(model.MaxCurrent), ampWidth, true) + " A";
        if (!model.Note.empty())
            line += "  " + model.Note;
        list += line + "\n";
    }
    return list;
}

} // namespace ln::sim
