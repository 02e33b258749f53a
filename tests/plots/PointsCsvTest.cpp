#include "plots/PointsCsv.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <sstream>

namespace ln {
namespace {

TEST(PointsCsvTest, OneRowPerPointReadingBackToTheSameDoubles) {
    PointStore store(3);
    const ChartPoint points[] = {
        {0.1, 1e-7}, {1.0 / 3, -2.5}, {123456.789, 0.30000000000000004}, {200, 7}};
    for (const ChartPoint& p : points)
        store.Append(p);
    // A comma-decimal locale must not leak into the file.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    std::ostringstream out;
    WritePointsCsv(out, store);
    if (previous != nullptr)
        std::setlocale(LC_NUMERIC, "C");

    std::istringstream in(out.str());
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "time_s,value");
    std::size_t row = 1; // the ring dropped the first point
    while (std::getline(in, line)) {
        ASSERT_LT(row, std::size(points));
        const auto comma = line.find(',');
        ASSERT_NE(comma, std::string::npos) << line;
        EXPECT_EQ(std::strtod(line.substr(0, comma).c_str(), nullptr), points[row].Time) << line;
        EXPECT_EQ(std::strtod(line.substr(comma + 1).c_str(), nullptr), points[row].Value) << line;
        ++row;
    }
    EXPECT_EQ(row, std::size(points));
}

TEST(PointsCsvTest, AFileThatCannotBeMadeIsAnError) {
    EXPECT_THROW(SavePointsCsv("/nonexistent-folder/points.csv", PointStore()), std::runtime_error);
}

} // namespace
} // namespace ln
