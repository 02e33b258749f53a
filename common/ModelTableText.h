// The model table's text source (data/PowerType.txt), read the same way by the
// data generator that writes PowerType.dat from it and by the simulator that
// compiles it in: one model a line, "name;maxV;maxI;extra;decimals;note".
#pragma once

#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ln {

// what() is "line <n>: <problem>", or a problem of the whole table.
class ModelTableTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ModelTableRow {
    int line = 0; // 1-based line in the text
    // The fields as written, trimmed of blanks: what PowerType.dat stores.
    std::string name, maxVoltage, maxCurrent, extra, decimals, note;
    // The same fields read as numbers.
    double maxVoltageValue = 0;
    double maxCurrentValue = 0;
    double extraValue = 0;
    int decimalsValue = 0;
};

enum class ModelNote {
    // Exactly six fields: the generator stores one record a field, and a
    // missing or extra ';' is more likely a slip than a note.
    SixthField,
    // The note may be left out, and everything after the fifth ';' is the note.
    RestOfLine,
};

// Checks every line: the fields, a name of 4 or 5 characters (the supply reports
// five model characters; a four-character name matches one whose fifth is
// empty), numbers that read as non-negative numbers, decimals a whole number
// 0..255, and between 1 and 256 models (the program counts them in a byte).
std::vector<ModelTableRow> ParseModelTableText(std::istream& text, ModelNote note);

} // namespace ln
