// Parameter files (*.Par): the 200-byte settings block, the program steps, the
// GO/NG steps and the ten hot-key captions. Little-endian, no header, version
// or checksum, so a damaged file is recognised only by ending too early or by
// announcing more records than it holds; such a file is refused as a whole.
#pragma once

#include "sequences/StepRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace ln {

// Everything a parameter file holds. The captions are UTF-8 in memory and in
// the system's ANSI code page on disk.
struct TParameterSet {
    TSettingsBlock Settings;
    std::vector<TProgramStep> ProgramSteps;
    std::vector<TGoNgStep> GoNgSteps;
    std::array<std::string, kHotKeyCount> HotKeyCaptions;
};

// A parameter file could not be read, written or named; what() is the text for
// the user and names the file.
class ParameterFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr std::size_t kMaxParameterFileName = 255;

// The name a save writes to: the folder as given, the base name up to its
// first ".", then ".Par" (/data/my.test.par -> /data/my.Par). Names longer
// than 255 characters are a ParameterFileError.
std::string ParameterFileTarget(const std::string& name);

// The file's bytes; captions are taken as they stand (already in the file's
// code page). Captions over 65535 bytes are a ParameterFileError.
std::string EncodeParameterFile(const TParameterSet& set);
// Reads a whole file image. Loaded GO/NG steps are not failed (PassFlag 1);
// counts of 0 or less mean no records; bytes after the captions are ignored.
// A short image or a count beyond the image is a ParameterFileError naming
// fileName. Captions come back as the file's bytes.
TParameterSet DecodeParameterFile(const std::uint8_t* data, std::size_t size,
                                  const std::string& fileName);

// Saves under ParameterFileTarget(name), converting the captions to codePage;
// the previous file survives a failed save. Returns the name written.
std::string SaveParameterFile(const std::string& name, const TParameterSet& set, int codePage);
// Loads name (as given) and converts the captions from codePage.
TParameterSet LoadParameterFile(const std::string& name, int codePage);

} // namespace ln
