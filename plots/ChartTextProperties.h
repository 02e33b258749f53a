// The texts a chart widget takes by name. The windows' translation plans address
// chart widgets through these names, and every chart widget declares a writable
// QString property of each, so a plan and a widget cannot drift apart unnoticed.
#pragma once

namespace ln::chart_text {

inline constexpr char kTitle[] = "title";                 // the chart's title
inline constexpr char kChannel0Title[] = "channel0Title"; // first channel's title
inline constexpr char kChannel1Title[] = "channel1Title"; // second channel's title
inline constexpr char kLegendTitle[] = "legendTitleText"; // legend column headings
inline constexpr char kLegendMax[] = "legendMaxText";
inline constexpr char kLegendMin[] = "legendMinText";
inline constexpr char kLegendMean[] = "legendMeanText";
inline constexpr char kTimeAxisTitle[] = "timeAxisTitle";     // the time axis's unit, "s"
inline constexpr char kValueAxis0Title[] = "valueAxis0Title"; // the first value axis's unit
inline constexpr char kValueAxis1Title[] = "valueAxis1Title"; // the second value axis's unit

inline constexpr char kCsvFilter[] = "csvFilterText"; // the save dialog's filter for the points

inline constexpr const char* kAll[] = {
    kTitle,      kChannel0Title, kChannel1Title,   kLegendTitle,     kLegendMax, kLegendMin,
    kLegendMean, kTimeAxisTitle, kValueAxis0Title, kValueAxis1Title, kCsvFilter};

} // namespace ln::chart_text
