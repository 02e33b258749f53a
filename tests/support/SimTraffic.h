// Reading the simulated supply's traffic log: which set-points reached it, and
// when. One line per frame, "<ms> RX <bytes> | <decoded>".
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace ln::test {

struct PresetOnLine {
    long timeMs;
    std::string what; // "voltage preset 5.000 V"
};

// The set-point commands the supply received, in order, each distinct one once
// (a step whose set-points differ from the last goes out again when the first
// status after it moves the knobs).
inline std::vector<PresetOnLine> PresetsReceived(const std::vector<std::string>& lines) {
    std::vector<PresetOnLine> presets;
    for (const std::string& line : lines) {
        const auto bar = line.find("| ");
        if (line.find(" RX ") == std::string::npos || bar == std::string::npos)
            continue;
        const auto colon = line.find(": ", bar); // after "address 0"
        if (colon == std::string::npos)
            continue;
        const std::string what = line.substr(colon + 2);
        if (what.rfind("voltage preset", 0) != 0 && what.rfind("current preset", 0) != 0)
            continue;
        bool seen = false;
        for (const PresetOnLine& p : presets)
            seen = seen || p.what == what;
        if (!seen)
            presets.push_back({std::stol(line), what});
    }
    return presets;
}

inline std::vector<std::string> LinesOf(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace ln::test
