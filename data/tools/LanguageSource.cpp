#include "LanguageSource.h"

#include "TextSource.h"
#include "common/StringRecord.h"

#include <stdexcept>

namespace ln::data {

std::vector<std::string> ParseLanguageSource(std::istream& source, int count) {
    std::vector<std::string> texts(static_cast<std::size_t>(count));
    std::vector<bool> given(static_cast<std::size_t>(count), false);
    for (const auto& line : ReadDataLines(source)) {
        const auto tab = line.text.find('\t');
        if (tab == std::string::npos)
            FailAt(line, "expected index, a tab, then the text");
        const std::string number = line.text.substr(0, tab);
        if (number.empty() || number.size() > 3 ||
            number.find_first_not_of("0123456789") != std::string::npos)
            FailAt(line, "'" + number + "' is not a text index");
        const int index = std::stoi(number);
        if (index >= count)
            FailAt(line, "index " + number + " is beyond the table of " + std::to_string(count));
        if (given[static_cast<std::size_t>(index)])
            FailAt(line, "index " + number + " is given twice");
        given[static_cast<std::size_t>(index)] = true;
        texts[static_cast<std::size_t>(index)] = line.text.substr(tab + 1);
    }
    for (int index = 0; index < count; ++index)
        if (!given[static_cast<std::size_t>(index)])
            throw SourceError("index " + std::to_string(index) + " has no text");
    return texts;
}

void WriteLanguageFile(std::ostream& out, const LanguageFileParts& parts) {
    if (parts.texts.size() > 255)
        throw std::length_error("a language file holds at most 255 texts");
    ln::WriteI32(out, static_cast<std::int32_t>(parts.texts.size()));
    for (std::size_t i = 0; i < parts.texts.size(); ++i) {
        ln::WriteStringRecord(out, i < parts.keys.size() ? parts.keys[i] : std::string());
        ln::WriteStringRecord(out, parts.texts[i]);
    }
    ln::WriteStringRecord(out, parts.trailer1);
    ln::WriteStringRecord(out, parts.trailer2);
    out.write(parts.bitmap1.data(), static_cast<std::streamsize>(parts.bitmap1.size()));
    out.write(parts.bitmap2.data(), static_cast<std::streamsize>(parts.bitmap2.size()));
    out.write(parts.icon.data(), static_cast<std::streamsize>(parts.icon.size()));
    if (!out)
        throw std::runtime_error("Write error");
}

} // namespace ln::data
