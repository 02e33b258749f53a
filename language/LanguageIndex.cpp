#include "language/LanguageIndex.h"

#include <algorithm>
#include <array>

namespace ln {

namespace {

// One line of the index as far as it is kept: its first characters, and whether
// more followed that were dropped.
class IndexLine {
public:
    IndexLine() { kept_.reserve(kMaxIndexLineLength + 1); }

    void Add(const char* from, const char* to) {
        const std::size_t room = kMaxIndexLineLength + 1 - kept_.size();
        const auto count = static_cast<std::size_t>(to - from);
        kept_.append(from, std::min(room, count));
        cut_ = cut_ || count > room;
        empty_ = empty_ && count == 0;
    }

    bool Empty() const { return empty_; }

    std::optional<std::string> Match(const std::string& languageCode) {
        // Files written on Windows end their lines with CR LF.
        if (!cut_ && !kept_.empty() && kept_.back() == '\r')
            kept_.pop_back();
        if (kept_.size() > kMaxIndexLineLength)
            kept_.resize(kMaxIndexLineLength);
        std::optional<std::string> name;
        if (kept_.size() >= 6 && kept_.compare(0, 6, languageCode) == 0)
            name = kept_.size() > 7 ? kept_.substr(7) : std::string();
        kept_.clear();
        cut_ = false;
        empty_ = true;
        return name;
    }

private:
    std::string kept_;
    bool cut_ = false;
    bool empty_ = true;
};

} // namespace

std::optional<std::string> FindLanguageFile(std::istream& index, const std::string& languageCode) {
    IndexLine line;
    std::array<char, 4096> buffer;
    std::size_t total = 0;
    while (index) {
        index.read(buffer.data(), buffer.size());
        if (index.bad())
            throw InputOutputError(std::string("Cannot read ") + kLanguageIndexFileName);
        const auto got = static_cast<std::size_t>(index.gcount());
        const char* const end = buffer.data() + std::min(got, kMaxIndexFileSize - total);
        for (const char* from = buffer.data(); from < end;) {
            const char* const newline = std::find(from, end, '\n');
            line.Add(from, newline);
            if (newline == end)
                break;
            if (auto name = line.Match(languageCode))
                return name;
            from = newline + 1;
        }
        total += got;
        if (total > kMaxIndexFileSize)
            throw InputOutputError(std::string(kLanguageIndexFileName) + " is larger than " +
                                   std::to_string(kMaxIndexFileSize / 1024) +
                                   " KiB: it is not a language index");
    }
    // The last line may have no line end.
    if (!line.Empty())
        return line.Match(languageCode);
    return std::nullopt;
}

} // namespace ln
