// Translations: a UTF-8 text source with one text per index ("index<TAB>text",
// the text taken exactly as written up to the line end) compiled into a language
// data file in the language's ANSI code page.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace ln::data {

// Every index from 0 to count-1 exactly once; indexes at or beyond count, texts
// that are not UTF-8 and missing indexes are errors naming the line or index.
std::vector<std::string> ParseLanguageSource(std::istream& source, int count);

struct LanguageFileParts {
    std::vector<std::string> keys;  // first string of each entry (bytes); may be shorter
    std::vector<std::string> texts; // the texts (bytes in the code page)
    std::string trailer1, trailer2;
    std::string bitmap1, bitmap2, icon; // complete file images
};

// The count field holds texts.size(); a table of more than 255 texts cannot be
// written since only the count's low byte is read.
void WriteLanguageFile(std::ostream& out, const LanguageFileParts& parts);

} // namespace ln::data
