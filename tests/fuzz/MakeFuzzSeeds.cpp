// Writes the fuzz harnesses' seed inputs from the shipped data sources, so each
// harness starts from files the program really reads.
//   ln-make-fuzz-seeds <data source folder> <seed folder>
// Each harness gets <seed folder>/<harness>/<name> files.
#include "ConfigSource.h"
#include "LanguageSource.h"
#include "PowerTypeSource.h"
#include "common/NumberText.h"
#include "common/StringRecord.h"
#include "language/CodePage.h"
#include "language/WindowPlans.h"
#include "link/SupplyFrame.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using supplylink::Frame;

class SeedWriter {
public:
    explicit SeedWriter(fs::path root) : root_(std::move(root)) {}

    void Write(const std::string& harness, const std::string& name, const std::string& bytes) {
        const fs::path folder = root_ / harness;
        fs::create_directories(folder);
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out)
            throw std::runtime_error("cannot write " + (folder / name).string());
    }

private:
    fs::path root_;
};

std::ifstream Open(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path.string());
    return in;
}

std::string ReadWhole(const fs::path& path) {
    std::ifstream in = Open(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FrameBytes(const Frame& frame) {
    return std::string(frame.begin(), frame.end());
}

// A 1 x 1 bitmap and a one-image icon: the smallest pictures the reader takes,
// so that the language seeds stay small.
std::string TinyBitmap() {
    std::ostringstream out;
    out << "BM";
    for (std::int32_t field : {14 + 40 + 4, 0, 14 + 40, 40, 1, 1})
        ln::WriteI32(out, field);
    ln::WriteU16(out, 1);
    ln::WriteU16(out, 24);
    for (int i = 0; i < 6; ++i)
        ln::WriteI32(out, 0);
    ln::WriteI32(out, 0x00FF8000);
    return out.str();
}

std::string TinyIcon() {
    std::ostringstream out;
    for (std::uint16_t field : {0, 1, 1})
        ln::WriteU16(out, field);
    out << '\x01' << '\x01' << '\0' << '\0';
    ln::WriteU16(out, 1);
    ln::WriteU16(out, 32);
    ln::WriteI32(out, 8);
    ln::WriteI32(out, 6 + 16);
    out << std::string(8, '\x7F');
    return out.str();
}

void FrameSeeds(SeedWriter& seeds, const std::vector<ln::ModelTableRow>& models) {
    using namespace supplylink;
    seeds.Write("frame", "read-status", FrameBytes(BuildQuery(0, cmdReadStatus)));
    seeds.Write("frame", "read-model", FrameBytes(BuildQuery(1, cmdReadModel)));
    seeds.Write("frame", "voltage-preset",
                FrameBytes(BuildValueCommand(0, cmdVoltagePreset, 12.345)));
    seeds.Write("frame", "pc-control", FrameBytes(BuildByteCommand(0, cmdCtrlMode, 1)));
    for (std::uint8_t result : {resOperationCorrect, resCheckError, resErrorParam, resErrorCommand,
                                resErrorInefficacyCommand})
        seeds.Write("frame", "result-" + std::to_string(result),
                    FrameBytes(BuildResultReply(0, result)));
    StatusFields status;
    status.Current = 1.5;
    status.Voltage = 12.345;
    status.State = 0x8D;
    status.CurrentPreset = 2;
    status.VoltageMax = 31;
    status.VoltagePreset = 12.345;
    status.LocalKey = 1;
    const Frame statusReply = BuildStatusReply(0, status);
    seeds.Write("frame", "status", FrameBytes(statusReply));
    // What the line may deliver besides a clean frame: a cut one and a doubled one.
    seeds.Write("frame", "status-cut", FrameBytes(statusReply).substr(0, 25));
    seeds.Write("frame", "status-twice", FrameBytes(statusReply) + FrameBytes(statusReply));
    for (const auto& model : models)
        seeds.Write("frame", "model-" + model.name,
                    FrameBytes(BuildModelReply(0, model.name, "10")));
}

void FileSeeds(SeedWriter& seeds, const fs::path& data, std::vector<ln::ModelTableRow>& models) {
    std::ifstream configSource = Open(data / "Config.txt");
    const ln::data::ConfigRecord settings = ln::data::ParseConfig(configSource);
    std::ostringstream config;
    ln::data::WriteConfig(config, settings);
    seeds.Write("config_file", "Config.dat", config.str());

    std::ifstream typeSource = Open(data / "PowerType.txt");
    models = ln::data::ParsePowerTypes(typeSource);
    std::ostringstream types;
    ln::data::WritePowerTypes(types, models);
    seeds.Write("power_type_file", "PowerType.dat", types.str());
    // The records after the count.
    seeds.Write("string_record", "PowerType-records", types.str().substr(4));

    // The numbers as the shipped files write them: the model table's texts and
    // the knob steps as the program shows them.
    for (const auto& model : models) {
        const std::pair<const char*, const std::string*> fields[] = {
            {"max-voltage", &model.maxVoltage},
            {"max-current", &model.maxCurrent},
            {"extra", &model.extra},
            {"decimals", &model.decimals}};
        for (const auto& [field, text] : fields)
            seeds.Write("number_text", model.name + "-" + field, *text);
    }
    for (double step :
         {settings.VoltageArrowStep, settings.VoltagePageStep, settings.CurrentWheelStep})
        seeds.Write("number_text", "step-" + ln::FloatToText(step), ln::FloatToText(step));
}

void LanguageSeeds(SeedWriter& seeds, const fs::path& data) {
    const std::string index = ReadWhole(data / "CountryName.Txt");
    // The first two bytes are the language looked for, little-endian.
    seeds.Write("language_index", "German", std::string("\x07\x04", 2) + index);
    seeds.Write("language_index", "Chinese", std::string("\x04\x08", 2) + index);
    seeds.Write("language_index", "unlisted", std::string("\x09\x04", 2) + index);

    constexpr int kTableSize = ln::kLanguageTextCount;
    std::ifstream texts = Open(data / "language" / "German.txt");
    std::ifstream keys = Open(data / "language" / "English.txt");
    ln::data::LanguageFileParts parts;
    for (const auto& text : ln::data::ParseLanguageSource(texts, kTableSize))
        parts.texts.push_back(ln::EncodeCodePage(text, 1252));
    for (const auto& key : ln::data::ParseLanguageSource(keys, kTableSize))
        parts.keys.push_back(ln::EncodeCodePage(key, 1252));
    parts.trailer1 = "German";
    parts.trailer2 = "0x0407";
    parts.bitmap1 = parts.bitmap2 = TinyBitmap();
    parts.icon = TinyIcon();
    std::ostringstream file;
    ln::data::WriteLanguageFile(file, parts);
    seeds.Write("language_data", "German", file.str());
    seeds.Write("string_record", "German-entries", file.str().substr(4, 600));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: ln-make-fuzz-seeds <data source folder> <seed folder>\n";
        return 2;
    }
    try {
        SeedWriter seeds{fs::path(argv[2])};
        std::vector<ln::ModelTableRow> models;
        FileSeeds(seeds, argv[1], models);
        FrameSeeds(seeds, models);
        LanguageSeeds(seeds, argv[1]);
    } catch (const std::exception& error) {
        std::cerr << "ln-make-fuzz-seeds: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
