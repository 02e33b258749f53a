// The report of a test run, in the format its file name asks for: .csv for
// spreadsheets, .xml in the JUnit form test executives and CI systems read,
// .json for scripts. Numbers always take "." as the decimal point.
#pragma once

#include "ctl/RunSteps.h"

#include <optional>
#include <string>

namespace ln::scpi {

enum class ReportFormat { Csv, JUnitXml, Json };

// By the suffix, letter case ignored; none for any other name.
std::optional<ReportFormat> ReportFormatOf(const std::string& path);

std::string CsvReport(const RunRecord& record);
std::string JUnitReport(const RunRecord& record);
std::string JsonReport(const RunRecord& record);

// Replaces path in one step; throws FileSaveError.
void WriteReport(const std::string& path, ReportFormat format, const RunRecord& record);

// The step's line on standard output: seconds, step, set-points and for
// GO/NG the reading and PASS/FAIL.
std::string StepLine(RunKind kind, const RunStep& step);

} // namespace ln::scpi
