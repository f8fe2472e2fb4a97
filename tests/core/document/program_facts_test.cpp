/*
 * Tests the figures derived from a program text and the toolpath built from it.
 * ComputeProgramFacts returns the block count, the records (each block's runs, one more than its p
 * digit), the run time, and the travel and extent of each axis. Toolpath keeps the origin plus one
 * point per block, taken after all of that block's runs, and WriteToolpathSvg draws the path in a
 * chosen plane.
 */
#include "core/document/program_facts.h"

#include <gtest/gtest.h>

#include "block_lines.h"
#include "core/document/toolpath.h"

using namespace vektrum;
using test::Move;
using test::MoveProgram;

namespace {

// Worked: records are 1+3+1+2+1+1 = 9. Each block adds runs × factor / frequency, where the
// highest bit of the first f digit picks the factor (2 gives 10, 4 gives 100, 8 gives 1000, 0 or 1
// gives 1) and the last two digits are the frequency. Travel counts every run: X is 100 + 2×300 +
// 1 = 701. Extent follows the position: X reaches 100, falls to -500, then ends at -499, so the
// extent is -500 to 100.
TEST(ProgramFacts, WorkedByHand) {
    const struct {
        const char* name;
        AxisSet axes;
        std::string text;
        std::size_t blocks;
        std::uint64_t records;
        double seconds;
        std::array<std::uint64_t, 5> travel;
        std::array<AxisExtent, 5> extent;
    } rows[] = {
        {"every_divider_repeats_and_f_zero",
         AxisSet::Three,
         MoveProgram({{{100}, "010"},          // 1 x 1 / 10
                      {{0, -50}, "205", '2'},  // 3 x 10 / 5
                      {{0, 0, 7}, "420"},      // 1 x 100 / 20
                      {{-300}, "850", '1'},    // 2 x 1000 / 50
                      {{1}, "625"},            // bits 4 and 2: 100 / 25
                      {{0, 9}, "000"}},        // F 0 adds no time
                     AxisSet::Three),
         6,
         9,
         0.1 + 6 + 5 + 40 + 4,
         {701, 159, 7, 0, 0},
         {AxisExtent{-500, 100}, AxisExtent{-150, 0}, AxisExtent{0, 7}, AxisExtent{}, AxisExtent{}}},
        {"five_axes_negative_a_and_b",
         AxisSet::Five,
         MoveProgram({{{0, 0, 0, -20, 30}, "101", '1'},  // f1 1 divides by nothing: 2 x 1 / 1
                      {{0, 0, 0, 5, -70}, "010"}},
                     AxisSet::Five),
         2,
         3,
         2 + 0.1,
         {0, 0, 0, 45, 130},
         {AxisExtent{}, AxisExtent{}, AxisExtent{}, AxisExtent{-40, 0}, AxisExtent{-10, 60}}},
        {"header_only", AxisSet::Four, std::string(kHeaderLine), 0, 0, 0, {}, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const ProgramFacts f = ComputeProgramFacts(r.text, r.axes);
        EXPECT_EQ(f.blocks, r.blocks);
        EXPECT_EQ(f.records, r.records);
        EXPECT_DOUBLE_EQ(f.runSeconds, r.seconds);
        EXPECT_EQ(f.travel, r.travel);
        EXPECT_EQ(f.extent, r.extent);
    }
}

// Flipping the sign characters leaves the extents as the sign digits give them: X runs up to 12
// and Y down to -3.
TEST(ProgramFacts, SignDigitDecidesNotSignCharacter) {
    std::string text = MoveProgram({{{12, -3}}}, AxisSet::Three);
    text[kHeaderLine.size() + col::kX] = '-';  // X's digit says plus
    text[kHeaderLine.size() + col::kY] = '+';  // Y's digit says minus
    const ProgramFacts f = ComputeProgramFacts(text, AxisSet::Three);
    EXPECT_EQ(f.extent[0], (AxisExtent{0, 12}));
    EXPECT_EQ(f.extent[1], (AxisExtent{-3, 0}));
}

// The points are the origin, (100,0,5), (100,50,5), and then (40,10,5) after the third block's two
// runs of (-30,-20).
TEST(Toolpath, PointsAndSvgPath) {
    // (100, 0, 5), (0, 50, 0), then (-30, -20, 0) run twice.
    const std::string text =
        MoveProgram({{{100, 0, 5}}, {{0, 50}}, {{-30, -20}, "010", '1'}}, AxisSet::Three);
    const Toolpath path(text, AxisSet::Three);
    ASSERT_EQ(path.pointCount(), 4u);
    EXPECT_EQ(path.Point(3, Plane::XY), (PlanePoint{40, 10}));
    EXPECT_EQ(path.Point(1, Plane::YZ), (PlanePoint{0, 5}));
    const PlaneBounds b = path.Bounds(Plane::XY);
    EXPECT_EQ(b.min, (PlanePoint{0, 0}));
    EXPECT_EQ(b.max, (PlanePoint{100, 50}));

    const struct {
        const char* name;
        Plane plane;
        const char* d;
    } rows[] = {
        {"xy_second_axis_up", Plane::XY, "d=\"M0 0L100 0L100 -50L40 -10\""},
        {"xz", Plane::XZ, "d=\"M0 0L100 -5L100 -5L40 -5\""},
        {"yz", Plane::YZ, "d=\"M0 0L0 -5L50 -5L10 -5\""},
    };
    // The SVG negates the second coordinate so that it points up: the XY point (100,50) is drawn
    // as 100 -50.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string svg = WriteToolpathSvg(path, r.plane);
        EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
        EXPECT_NE(svg.find(r.d), std::string::npos) << svg;
    }
    // The view box holds the whole path with a margin: x 0..100, y -50..0.
    EXPECT_NE(WriteToolpathSvg(path, Plane::XY).find("viewBox=\"-2 -52 104 54\""), std::string::npos);
}

// Plane names match regardless of case, and a pair that is not a plane, such as XA, gives nullopt.
TEST(Toolpath, ParsePlane) {
    EXPECT_EQ(ParsePlane("XZ"), Plane::XZ);
    EXPECT_EQ(ParsePlane("yz"), Plane::YZ);
    EXPECT_EQ(ParsePlane("XA"), std::nullopt);
}

}  // namespace
