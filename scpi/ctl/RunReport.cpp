#include "ctl/RunReport.h"

#include "common/AtomicFile.h"

#include <cctype>
#include <cstdio>

namespace ln::scpi {
namespace {

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    if (text.size() < tail.size())
        return false;
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])) !=
            tail[i])
            return false;
    return true;
}

std::string Band(const RunStep& step) {
    return Fixed(step.lower.value_or(0), 3) + ".." + Fixed(step.upper.value_or(0), 3);
}

const char* Verdict(const RunStep& step) {
    if (!step.passed)
        return "";
    return *step.passed ? "PASS" : "FAIL";
}

std::string XmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

const char* KindName(RunKind kind) {
    switch (kind) {
    case RunKind::GoNg:
        return "gong";
    case RunKind::Program:
        return "program";
    case RunKind::Sweep:
        return "sweep";
    }
    return "";
}

} // namespace

std::optional<ReportFormat> ReportFormatOf(const std::string& path) {
    if (EndsWith(path, ".csv"))
        return ReportFormat::Csv;
    if (EndsWith(path, ".xml"))
        return ReportFormat::JUnitXml;
    if (EndsWith(path, ".json"))
        return ReportFormat::Json;
    return std::nullopt;
}

std::string StepLine(RunKind kind, const RunStep& step) {
    std::string line = Fixed(step.issuedAt, 3) + " step " + std::to_string(step.number);
    if (kind == RunKind::Program && step.pass > 1)
        line += " pass " + std::to_string(step.pass);
    line += " " + Fixed(step.voltage, 3) + " V";
    if (step.current)
        line += " " + Fixed(*step.current, 3) + " A";
    if (kind == RunKind::GoNg) {
        line += " band " + Band(step) + " A";
        if (step.reading)
            line += " reading " + Fixed(*step.reading, 3) + " A";
        line += step.passed ? (*step.passed ? " PASS" : " FAIL") : " NOT JUDGED";
    }
    return line;
}

std::string CsvReport(const RunRecord& record) {
    const bool goNg = record.kind == RunKind::GoNg;
    std::string out = goNg ? "step,voltage,band,delay,reading,verdict,time\n"
                           : "step,voltage,current,delay,reading,verdict,time\n";
    for (const RunStep& step : record.steps) {
        out += std::to_string(step.number) + "," + Fixed(step.voltage, 3) + ",";
        if (goNg)
            out += Band(step);
        else if (step.current)
            out += Fixed(*step.current, 3);
        out += "," + Fixed(step.delaySeconds, 3) + ",";
        if (step.reading)
            out += Fixed(*step.reading, 3);
        out += std::string(",") + Verdict(step) + "," + Fixed(step.issuedAt, 3) + "\n";
    }
    // A spreadsheet shows this last row; a script finds "incomplete" in the first column.
    if (!record.complete)
        out += "incomplete,,,,,," + Fixed(record.seconds, 3) + "\n";
    return out;
}

std::string JUnitReport(const RunRecord& record) {
    int cases = 0;
    for (const RunStep& step : record.steps)
        cases += record.kind != RunKind::GoNg || step.passed ? 1 : 0;
    const std::string name = XmlEscaped(record.name);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<testsuites>\n";
    out += "  <testsuite name=\"" + name + "\" tests=\"" + std::to_string(cases) +
           "\" failures=\"" + std::to_string(record.Failures()) + "\" errors=\"" +
           (record.complete ? "0" : "1") + "\" time=\"" + Fixed(record.seconds, 3) + "\">\n";
    out += "    <properties>\n";
    out += "      <property name=\"sequence\" value=\"" + std::string(KindName(record.kind)) +
           "\"/>\n";
    out += std::string("      <property name=\"complete\" value=\"") +
           (record.complete ? "true" : "false") + "\"/>\n";
    out += "    </properties>\n";
    for (const RunStep& step : record.steps) {
        // A GO/NG step the run stopped before judging is no test case.
        if (record.kind == RunKind::GoNg && !step.passed)
            continue;
        std::string caseName = "step " + std::to_string(step.number);
        if (record.kind == RunKind::Program && step.pass > 1)
            caseName += " pass " + std::to_string(step.pass);
        caseName += " (" + Fixed(step.voltage, 3) + " V)";
        out += "    <testcase name=\"" + XmlEscaped(caseName) + "\" classname=\"" + name +
               "\" time=\"" + Fixed(step.delaySeconds, 3) + "\"";
        if (step.passed == false) {
            const std::string message =
                "reading " + Fixed(step.reading.value_or(0), 3) + " A outside " + Band(step) + " A";
            out += ">\n      <failure message=\"" + message + "\" type=\"band\">" + message +
                   "</failure>\n    </testcase>\n";
        } else {
            out += "/>\n";
        }
    }
    if (!record.complete)
        out += "    <error message=\"run interrupted\" type=\"incomplete\"/>\n";
    out += "  </testsuite>\n</testsuites>\n";
    return out;
}

std::string JsonReport(const RunRecord& record) {
    std::string out = "{\n  \"file\": " + JsonString(record.name) + ",\n";
    out += std::string("  \"sequence\": \"") + KindName(record.kind) + "\",\n";
    out += std::string("  \"complete\": ") + (record.complete ? "true" : "false") + ",\n";
    out += "  \"seconds\": " + Fixed(record.seconds, 3) + ",\n";
    out += "  \"failures\": " + std::to_string(record.Failures()) + ",\n";
    out += "  \"steps\": [";
    const char* separator = "\n";
    for (const RunStep& step : record.steps) {
        out += separator;
        separator = ",\n";
        out += "    {\"step\": " + std::to_string(step.number) +
               ", \"pass\": " + std::to_string(step.pass) +
               ", \"voltage\": " + Fixed(step.voltage, 3);
        if (step.current)
            out += ", \"current\": " + Fixed(*step.current, 3);
        if (step.lower)
            out += ", \"min\": " + Fixed(*step.lower, 3) + ", \"max\": " + Fixed(*step.upper, 3);
        out += ", \"delay\": " + Fixed(step.delaySeconds, 3);
        if (step.reading)
            out += ", \"reading\": " + Fixed(*step.reading, 3);
        if (step.passed)
            out += std::string(", \"verdict\": \"") + Verdict(step) + "\"";
        out += ", \"time\": " + Fixed(step.issuedAt, 3) + "}";
    }
    out += record.steps.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

void WriteReport(const std::string& path, ReportFormat format, const RunRecord& record) {
    switch (format) {
    case ReportFormat::Csv:
        WriteFileAtomically(path, CsvReport(record));
        break;
    case ReportFormat::JUnitXml:
        WriteFileAtomically(path, JUnitReport(record));
        break;
    case ReportFormat::Json:
        WriteFileAtomically(path, JsonReport(record));
        break;
    }
}

} // namespace ln::scpi
