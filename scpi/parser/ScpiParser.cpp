#include "ScpiParser.h"

#include <cctype>

namespace ln::scpi {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}
bool IsAlpha(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool IsMnemonicChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}
bool IsPrintable(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 0x20 && byte <= 0x7E) || c == '\t';
}

struct Header {
    bool common = false;   // "*IDN"
    bool absolute = false; // ":SYST:ERR"
    std::vector<std::string> mnemonics;
    bool query = false;
    std::string text;
};

// Reads the program messages of one line, one command at a time.
class LineReader {
public:
    explicit LineReader(std::string_view line) : line_(line) {}

    ParsedLine Read() {
        ParsedLine parsed;
        for (char c : line_) {
            if (!IsPrintable(c)) {
                parsed.error = ScpiError{kInvalidCharacter, {}};
                return parsed;
            }
        }
        std::vector<std::string> path; // mnemonics leading to the last command's node
        while (true) {
            SkipSpace();
            if (AtEnd())
                break;
            if (Peek() == ';') { // empty command: tolerated, as after a trailing ';'
                ++pos_;
                continue;
            }
            std::optional<ScpiError> error = ReadCommand(path, parsed.commands);
            if (error) {
                parsed.error = error;
                break;
            }
            SkipSpace();
            if (AtEnd())
                break;
            if (Peek() != ';') {
                parsed.error = ScpiError{kSyntaxError, std::string(line_.substr(pos_, 20))};
                break;
            }
            ++pos_;
        }
        return parsed;
    }

private:
    bool AtEnd() const { return pos_ >= line_.size(); }
    char Peek() const { return line_[pos_]; }
    void SkipSpace() {
        while (!AtEnd() && IsSpace(Peek()))
            ++pos_;
    }

    std::optional<ScpiError> ReadMnemonic(std::string& mnemonic) {
        const std::size_t start = pos_;
        if (AtEnd() || !IsAlpha(Peek()))
            return ScpiError{kSyntaxError, std::string(line_.substr(start, 20))};
        while (!AtEnd() && IsMnemonicChar(Peek()))
            ++pos_;
        mnemonic = std::string(line_.substr(start, pos_ - start));
        if (mnemonic.size() > kMaxMnemonicLength)
            return ScpiError{kProgramMnemonicTooLong, mnemonic};
        return std::nullopt;
    }

    std::optional<ScpiError> ReadHeader(Header& header) {
        const std::size_t start = pos_;
        std::string mnemonic;
        if (Peek() == '*') {
            header.common = true;
            ++pos_;
            if (auto error = ReadMnemonic(mnemonic))
                return error;
            header.mnemonics.push_back("*" + mnemonic);
        } else {
            if (Peek() == ':') {
                header.absolute = true;
                ++pos_;
            }
            while (true) {
                if (auto error = ReadMnemonic(mnemonic))
                    return error;
                header.mnemonics.push_back(mnemonic);
                if (AtEnd() || Peek() != ':')
                    break;
                ++pos_;
            }
        }
        if (!AtEnd() && Peek() == '?') {
            header.query = true;
            ++pos_;
        }
        header.text = std::string(line_.substr(start, pos_ - start));
        if (!AtEnd() && !IsSpace(Peek()) && Peek() != ';')
            return ScpiError{kSyntaxError, std::string(line_.substr(start, pos_ - start + 1))};
        return std::nullopt;
    }

    // Parameters up to the ';' that ends the command (a ';' inside quotes does
    // not), split at ',' and trimmed. Empty when there are none.
    std::optional<ScpiError> ReadParameters(std::vector<std::string_view>& parameters) {
        SkipSpace();
        if (AtEnd() || Peek() == ';')
            return std::nullopt;
        std::size_t start = pos_;
        char quote = 0;
        while (true) {
            const bool end = AtEnd();
            const char c = end ? '\0' : Peek();
            if (!end && quote != 0) {
                if (c == quote)
                    quote = 0;
                ++pos_;
                continue;
            }
            if (!end && (c == '"' || c == '\'')) {
                quote = c;
                ++pos_;
                continue;
            }
            if (end || c == ';' || c == ',') {
                std::string_view parameter = line_.substr(start, pos_ - start);
                while (!parameter.empty() && IsSpace(parameter.back()))
                    parameter.remove_suffix(1);
                while (!parameter.empty() && IsSpace(parameter.front()))
                    parameter.remove_prefix(1);
                if (parameter.empty())
                    return ScpiError{kSyntaxError, "empty parameter"};
                parameters.push_back(parameter);
                if (end || c == ';')
                    break;
                ++pos_;
                start = pos_;
                continue;
            }
            ++pos_;
        }
        if (quote != 0)
            return ScpiError{kSyntaxError, "unterminated string"};
        return std::nullopt;
    }

    static const CommandSpec* Resolve(const Header& header, std::vector<std::string>& path,
                                      std::vector<std::string>& resolved) {
        if (!header.common && !header.absolute && !path.empty()) {
            resolved = path;
            resolved.insert(resolved.end(), header.mnemonics.begin(), header.mnemonics.end());
            if (const CommandSpec* spec = FindCommand(resolved))
                return spec;
        }
        resolved = header.mnemonics;
        return FindCommand(resolved);
    }

    std::optional<ScpiError> ReadCommand(std::vector<std::string>& path,
                                         std::vector<Command>& commands) {
        Header header;
        if (auto error = ReadHeader(header))
            return error;
        std::vector<std::string_view> parameters;
        if (auto error = ReadParameters(parameters))
            return error;

        std::vector<std::string> resolved;
        const CommandSpec* spec = Resolve(header, path, resolved);
        if (spec == nullptr || (header.query && !spec->queryable) ||
            (!header.query && !spec->settable))
            return ScpiError{kUndefinedHeader, header.text};
        if (!header.common) {
            resolved.pop_back();
            path = resolved;
        }

        Command command;
        command.id = spec->id;
        command.query = header.query;
        command.header = header.text;
        const ArgumentKind kind =
            header.query ? (spec->queryTakesLimit ? spec->setArgument : ArgumentKind::None)
                         : spec->setArgument;
        const bool optional = header.query;
        if (kind == ArgumentKind::None) {
            if (!parameters.empty())
                return ScpiError{kParameterNotAllowed, header.text};
        } else if (parameters.empty()) {
            if (!optional)
                return ScpiError{kMissingParameter, header.text};
        } else if (parameters.size() > 1) {
            return ScpiError{kParameterNotAllowed, header.text};
        } else if (kind == ArgumentKind::Boolean) {
            auto state = ParseBooleanArgument(parameters.front());
            if (auto* error = std::get_if<ScpiError>(&state))
                return *error;
            command.state = std::get<bool>(state);
        } else {
            auto number = ParseNumericArgument(
                parameters.front(), kind == ArgumentKind::Volts ? Unit::Volt : Unit::Ampere);
            if (auto* error = std::get_if<ScpiError>(&number))
                return *error;
            command.number = std::get<NumericArgument>(number);
            // A query asks for a limit, never for a value.
            if (header.query && command.number->kind == NumericArgument::Kind::Value)
                return ScpiError{kIllegalParameterValue, std::string(parameters.front())};
        }
        commands.push_back(command);
        return std::nullopt;
    }

    std::string_view line_;
    std::size_t pos_ = 0;
};

} // namespace

ParsedLine ParseLine(std::string_view line) {
    return LineReader(line).Read();
}

} // namespace ln::scpi
