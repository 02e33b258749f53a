// Reading the command lines of both programs: "--name value" or "--name=value",
// with numbers checked against their range. A problem is thrown as UsageError,
// which the programs report with exit code 64.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace ln::scpi {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class OptionReader {
public:
    OptionReader(int argc, char** argv, int first = 1);

    bool Done() const { return next_ >= args_.size(); }
    // The next argument as it stands (an option name or a word).
    std::string Next();
    // The value of the option just taken by Next(): its "=value" or the next argument.
    std::string Value(const std::string& option);
    double Number(const std::string& option, double low, double high);
    int Integer(const std::string& option, int low, int high);

private:
    std::vector<std::string> args_;
    std::size_t next_ = 0;
    std::string inlineValue_;
    bool hasInlineValue_ = false;
};

// The name part of an option argument: "--listen" of "--listen=x".
std::string OptionName(const std::string& argument);

} // namespace ln::scpi
