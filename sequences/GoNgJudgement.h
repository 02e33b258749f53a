// The GO/NG verdict on one current reading.
#pragma once

namespace ln {

// True when lower - 0.01 <= reading <= upper + 0.01. The bounds are formed in
// extended precision from the doubles and the extended value nearest 0.01, and
// compared with the double reading, which is how readings exactly 0.01 A beyond
// a limit have always been judged: 1.01 A against 1 A fails, 2.01 A against 2 A
// passes, 0.79 A against 0.8 A fails. Lists and results users keep from earlier
// tests depend on these exact edges.
bool CurrentWithinLimits(double lower, double upper, double reading);

} // namespace ln
