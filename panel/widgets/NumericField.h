// A numeric entry field: shows its value with a fixed number of decimals and
// its unit ("12.00V"); typed text is read when editing ends, unit removed and
// letter case ignored. Text that is not a number is reported and the field
// goes back to its value.
#pragma once

#include "common/NumericField.h"

#include <QLineEdit>

namespace ln {

class NumericField : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(double value READ Value WRITE SetValue)
public:
    NumericField(const QString& unit, int decimals, QWidget* parent = nullptr);

    // The value with its unit, decimals and range; setting it redraws the text.
    const NumericFieldValue& Field() const { return field_; }
    void SetField(const NumericFieldValue& field);

    double Value() const { return field_.Value(); }
    void SetValue(double value);

    // Reads what was typed. False, after telling the user, when it is not a number.
    bool Commit();

private:
    void ShowValue();

    NumericFieldValue field_;
};

} // namespace ln
