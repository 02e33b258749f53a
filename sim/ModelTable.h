// The supply models the simulator can be: the shipped model table, so that every
// simulated supply is one the desktop program recognises.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace ln::sim {

struct SimModel {
    std::string Name; // 4 or 5 characters, as the supply reports it
    double MaxVoltage = 0;
    double MaxCurrent = 0;
    double ExtraValue = 0;
    int Decimals = 0;
    std::string Note;
};

class ModelTableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text of data/PowerType.txt as it was at build time.
extern const char* const kShippedModelTableText;

// The model table's text, read as the data generator reads it except that the
// note may be left out or hold ';'. Throws ModelTableError naming the line for
// anything malformed or for limits the frames cannot carry.
std::vector<SimModel> ParseModelTable(const std::string& text);

const std::vector<SimModel>& ShippedModels();

// Exact name match; a trailing space (how a 4-character model reads back) is
// ignored. nullptr when the table has no such model.
const SimModel* FindShippedModel(const std::string& name);

// "4301, 4302, ..." for messages.
std::string ShippedModelNames();

// One line a model, in columns: name, maximum voltage and current (numbers
// right-aligned, so their units line up), note.
std::string ModelListText(const std::vector<SimModel>& models);

} // namespace ln::sim
