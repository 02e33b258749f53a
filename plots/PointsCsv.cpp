#include "plots/PointsCsv.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace ln {

namespace {

// std::to_chars writes the shortest text that reads back exactly, in the "C"
// form, untouched by the global locale.
void WriteNumber(std::ostream& out, double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.write(text, result.ptr - text);
}

} // namespace

void WritePointsCsv(std::ostream& out, const PointStore& points) {
    out << "time_s,value\n";
    for (std::size_t i = 0; i < points.Size(); ++i) {
        WriteNumber(out, points[i].Time);
        out.put(',');
        WriteNumber(out, points[i].Value);
        out.put('\n');
    }
}

void SavePointsCsv(const std::string& path, const PointStore& points) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("Cannot create file \"" + path + "\". " + std::strerror(errno));
    WritePointsCsv(out, points);
    out.flush();
    if (!out)
        throw std::runtime_error("Cannot write file \"" + path + "\".");
}

} // namespace ln
