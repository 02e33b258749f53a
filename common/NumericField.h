// The value behind a numeric entry field: shown with a fixed number of decimals
// followed directly by its unit ("12.00V"), read back from typed text after the
// unit is taken out (letter case ignored), and optionally kept within a range.
#pragma once

#include <string>

namespace ln {

class NumericFieldValue {
public:
    NumericFieldValue(std::string unit, int decimals);

    const std::string& Unit() const { return unit_; }
    int Decimals() const { return decimals_; }
    void SetDecimals(int decimals);

    // Values outside [minimum, maximum] are set to the nearer end.
    void SetRange(double minimum, double maximum);
    void ClearRange();
    bool Limited() const { return limited_; }
    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }

    double Value() const { return value_; }
    void SetValue(double value);
    std::string Text() const;
    // Throws InvalidNumberError ("'<text>' is not a valid floating point value").
    void SetText(const std::string& text);

private:
    std::string unit_;
    int decimals_;
    bool limited_ = false;
    double minimum_ = 0;
    double maximum_ = 0;
    double value_ = 0;
};

// Fixed-point text with "." whatever the locale.
std::string FixedText(double value, int decimals);

// A whole number in decimal, blanks around it allowed; anything else (or a
// value beyond 32 bits) throws std::invalid_argument with the message
// "'<text>' is not a valid integer value".
int TextToInt(const std::string& text);

} // namespace ln
