// Build-time generator of the binary files that ship beside the program.
//   ln-make-data powertype <PowerType.txt> <PowerType.dat>
//   ln-make-data config <Config.txt> <Config.dat>
//   ln-make-data language <code 0xNNNN> <source.txt> <keys.txt> <trailer1> <trailer2>
//                <bitmap1> <bitmap2> <icon> <out>
// Texts of a language source are written in the language's ANSI code page.
#include "ConfigSource.h"
#include "LanguageSource.h"
#include "PowerTypeSource.h"
#include "TextSource.h"
#include "language/CodePage.h"
#include "language/WindowPlans.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kTableSize = ln::kLanguageTextCount;

std::ifstream OpenSource(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    return in;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in = OpenSource(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <typename Write> void WriteFile(const std::string& path, Write write) {
    // Written under a temporary name so that a failed run leaves no half file that
    // the build would take as up to date.
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            throw std::runtime_error("cannot create " + temporary);
        write(out);
        out.flush();
        if (!out)
            throw std::runtime_error("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot rename " + temporary + " to " + path);
}

std::vector<std::string> EncodeAll(const std::vector<std::string>& texts, int codePage) {
    std::vector<std::string> bytes;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        try {
            bytes.push_back(ln::EncodeCodePage(texts[i], codePage));
        } catch (const ln::CodePageError& error) {
            throw std::runtime_error("text " + std::to_string(i) + ": " + error.what());
        }
    }
    return bytes;
}

int MakeLanguage(const std::vector<std::string>& args) {
    const std::string& code = args[0];
    if (code.size() != 6 || code.compare(0, 2, "0x") != 0)
        throw std::runtime_error("language code must be 0x followed by four hex digits");
    const auto languageId = static_cast<std::uint16_t>(std::stoul(code.substr(2), nullptr, 16));
    const int codePage = ln::AnsiCodePage(languageId);

    std::ifstream source = OpenSource(args[1]);
    std::ifstream keys = OpenSource(args[2]);
    ln::data::LanguageFileParts parts;
    parts.texts = EncodeAll(ln::data::ParseLanguageSource(source, kTableSize), codePage);
    // The keys are the built-in English texts, a help for whoever reads the file.
    parts.keys = EncodeAll(ln::data::ParseLanguageSource(keys, kTableSize), 1252);
    parts.trailer1 = ln::EncodeCodePage(args[3], codePage);
    parts.trailer2 = ln::EncodeCodePage(args[4], codePage);
    parts.bitmap1 = ReadWhole(args[5]);
    parts.bitmap2 = ReadWhole(args[6]);
    parts.icon = ReadWhole(args[7]);
    WriteFile(args[8], [&](std::ostream& out) { ln::data::WriteLanguageFile(out, parts); });
    return 0;
}

int Usage() {
    std::cerr << "usage: ln-make-data powertype|config <source> <out>\n"
                 "       ln-make-data language <0xNNNN> <source> <keys> <trailer1> <trailer2> "
                 "<bitmap1> <bitmap2> <icon> <out>\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    try {
        if (command == "powertype" && args.size() == 2) {
            std::ifstream source = OpenSource(args[0]);
            const auto models = ln::data::ParsePowerTypes(source);
            WriteFile(args[1], [&](std::ostream& out) { ln::data::WritePowerTypes(out, models); });
            return 0;
        }
        if (command == "config" && args.size() == 2) {
            std::ifstream source = OpenSource(args[0]);
            const auto config = ln::data::ParseConfig(source);
            WriteFile(args[1], [&](std::ostream& out) { ln::data::WriteConfig(out, config); });
            return 0;
        }
        if (command == "language" && args.size() == 9)
            return MakeLanguage(args);
    } catch (const std::exception& error) {
        std::cerr << "ln-make-data " << command << ": "
                  << (args.empty() ? std::string() : args[0] + ": ") << error.what() << '\n';
        return 1;
    }
    return Usage();
}
