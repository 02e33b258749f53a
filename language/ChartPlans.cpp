#include "language/WindowPlans.h"

#include "plots/ChartTextProperties.h"

namespace ln {

using S = TextSlot;

namespace {

namespace ct = chart_text;

// Legend titles and the toolbar hints every chart window shares.
void AddCommonChartTexts(LanguagePlan& plan, const char* chart) {
    const LanguagePlan common = {
        {89, chart, S::Property, ct::kLegendTitle},
        {90, chart, S::Property, ct::kLegendMax},
        {91, chart, S::Property, ct::kLegendMin},
        {92, chart, S::Property, ct::kLegendMean},
        {104, "sbScrollAxesMode", S::ToolTip},
        {105, "sbZoomAxesMode", S::ToolTip},
        {106, "sbZoomOut", S::ToolTip},
        {107, "sbZoomIn", S::ToolTip},
        {108, "sbZoomRectange", S::ToolTip},
        {109, "sbResume", S::ToolTip},
        {112, "sbPrint", S::ToolTip},
        {113, "sbSave", S::ToolTip},
    };
    plan.insert(plan.end(), common.begin(), common.end());
}

// The axes' unit titles: the time axis and each value axis's unit text index.
void AddAxisTitles(LanguagePlan& plan, const char* chart, std::initializer_list<int> valueUnits) {
    plan.push_back({kTextSeconds, chart, S::Property, ct::kTimeAxisTitle});
    const char* const titles[] = {ct::kValueAxis0Title, ct::kValueAxis1Title};
    std::size_t axis = 0;
    for (int unit : valueUnits)
        plan.push_back({unit, chart, S::Property, titles[axis++]});
}

// The large chart windows' fields, markers and extra buttons.
void AddLargeChartTexts(LanguagePlan& plan) {
    const LanguagePlan large = {
        {88, "StaticText8", S::Text},     {93, "StaticText1", S::Text},
        {94, "StaticText2", S::Text},     {95, "StaticText5", S::Text},
        {96, "StaticText6", S::Text},     {97, "StaticText3", S::Text},
        {98, "StaticText4", S::Text},     {99, "StaticText7", S::Text},
        {100, "sbVerMarker", S::ToolTip}, {101, "sbHorMarker", S::ToolTip},
        {102, "sbXYMarker", S::ToolTip},  {103, "sbLimit", S::ToolTip},
        {110, "sbTrack", S::ToolTip},     {111, "sbClear", S::ToolTip},
        {69, "tbCancel", S::Text},
    };
    plan.insert(plan.end(), large.begin(), large.end());
}

LanguagePlan MakeVoltageLargeChartPlan() {
    LanguagePlan plan = {
        {115, "", S::WindowTitle},
        {5, "iPlotScanVoltage", S::Title},
        {86, "iPlotScanVoltage", S::Property, ct::kChannel0Title},
    };
    AddCommonChartTexts(plan, "iPlotScanVoltage");
    AddAxisTitles(plan, "iPlotScanVoltage", {kTextVolts});
    plan.push_back({kTextCsvFilter, "iPlotScanVoltage", S::Property, ct::kCsvFilter});
    AddLargeChartTexts(plan);
    return plan;
}

LanguagePlan MakeCurrentLargeChartPlan() {
    LanguagePlan plan = {
        {114, "", S::WindowTitle},
        {6, "iPlotScanCurrent", S::Title},
        {87, "iPlotScanCurrent", S::Property, ct::kChannel0Title},
    };
    AddCommonChartTexts(plan, "iPlotScanCurrent");
    AddAxisTitles(plan, "iPlotScanCurrent", {kTextAmperes});
    plan.push_back({kTextCsvFilter, "iPlotScanCurrent", S::Property, ct::kCsvFilter});
    AddLargeChartTexts(plan);
    return plan;
}

LanguagePlan MakeScanVoltagePlan() {
    LanguagePlan plan = {
        {116, "", S::WindowTitle},
        {5, "iPlotScanVoltage", S::Title},
        {86, "iPlotScanVoltage", S::Property, ct::kChannel0Title},
    };
    AddCommonChartTexts(plan, "iPlotScanVoltage");
    AddAxisTitles(plan, "iPlotScanVoltage", {kTextVolts});
    plan.push_back({69, "tbClose", S::Text});
    return plan;
}

LanguagePlan MakeProgramChartPlan() {
    LanguagePlan plan = {
        {117, "", S::WindowTitle},
        // Built as "Voltage/Current"; a loaded table gives it the voltage title.
        {5, "iPlotScanVoltage", S::Title},
        {86, "iPlotScanVoltage", S::Property, ct::kChannel0Title},
        {87, "iPlotScanVoltage", S::Property, ct::kChannel1Title},
    };
    AddCommonChartTexts(plan, "iPlotScanVoltage");
    AddAxisTitles(plan, "iPlotScanVoltage", {kTextVolts, kTextAmperes});
    plan.push_back({69, "tbClose", S::Text});
    return plan;
}

} // namespace

const LanguagePlan& VoltageLargeChartLanguagePlan() {
    static const LanguagePlan plan = MakeVoltageLargeChartPlan();
    return plan;
}

const LanguagePlan& CurrentLargeChartLanguagePlan() {
    static const LanguagePlan plan = MakeCurrentLargeChartPlan();
    return plan;
}

const LanguagePlan& ScanVoltageLanguagePlan() {
    static const LanguagePlan plan = MakeScanVoltagePlan();
    return plan;
}

const LanguagePlan& ProgramChartLanguagePlan() {
    static const LanguagePlan plan = MakeProgramChartPlan();
    return plan;
}

} // namespace ln
