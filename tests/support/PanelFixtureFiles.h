// A throw-away working folder holding the small files the front panel reads at
// start-up, and the way back to the previous working folder.
#pragma once

#include "panel/ConfigFile.h"

#include <string>
#include <vector>

namespace ln::test {

class PanelFixtureFolder {
public:
    // Writes every start-up file except those named in leaveOut, then makes the
    // folder the working folder.
    explicit PanelFixtureFolder(const TConfigRecord& config = TConfigRecord{},
                                const std::vector<std::string>& leaveOut = {});
    ~PanelFixtureFolder();
    PanelFixtureFolder(const PanelFixtureFolder&) = delete;
    PanelFixtureFolder& operator=(const PanelFixtureFolder&) = delete;

    const std::string& Path() const { return folder_; }

private:
    std::string folder_;
    std::string previous_;
};

} // namespace ln::test
