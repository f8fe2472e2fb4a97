#include "core/iso/planner.h"
#include "core/iso/records.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace vektrum::iso;

const StepParams kSteps{60, 12};  // A = 1000, T = 1, J = 100: feed step 600

std::string Plan(std::string_view program, const StepParams& p = kSteps, PlannerTotals* totals = nullptr) {
    const auto list = ReadRecords(program);
    EXPECT_TRUE(list);
    std::string out;
    EXPECT_TRUE(PlanBlocks(*list, p, out, totals));
    return out;
}

// The text from a block's trace line to the next empty line.
std::string BlockOf(const std::string& out, std::string_view trace) {
    const auto at = out.find(trace);
    if (at == std::string::npos) return "(no block " + std::string(trace) + ")";
    return out.substr(at, out.find("\r\n\r\n", at) + 4 - at);
}

TEST(PlanBlocks, WholeOutput) {
    struct Row {
        const char* name;
        const char* program;
        const char* expected;
    } rows[] = {
        {"same_feed_first_block_accelerates_from_0",
         "G01X+000100F0612\r\nX+000200\r\nX+000300\r\n",
         "Input: VP=0  V0=1200  V1=1200\r\n"
         "G01X+000012F0560\r\nG01X+000024F0612\r\nG01X+000064F0612\r\n"
         "Input: X=+000100  Y=  Z=\r\nOutput: X=100  Y=0  Z=0\r\n\r\n"
         "Input: VP=1200  V0=1200  V1=1200\r\nG01X+000200\r\n\r\n"
         "Input: VP=1200  V0=1200  V1=1200\r\nG01X+000300\r\n\r\n"
         "\r\nInput: GlobalX=600  GlobalY=0  GlobalZ=0  GlobalF=3 (0.03)\r\n"
         "Output: GlobalX=600  GlobalY=0  GlobalZ=0\r\n"},
        {"records_before_the_first_feed_run_unchanged",
         "G01X+000100\r\nX+000200F0612\r\n",
         "Input: VP=0  V0=0  V1=1200\r\nG01X+000100\r\n\r\n"
         "Input: VP=0  V0=1200  V1=1200\r\n"
         "G01X+000012F0560\r\nG01X+000024F0612\r\nG01X+000164F0612\r\n"
         "Input: X=+000200  Y=  Z=\r\nOutput: X=200  Y=0  Z=0\r\n\r\n"
         "\r\nInput: GlobalX=300  GlobalY=0  GlobalZ=0  GlobalF=1 (0.01)\r\n"
         "Output: GlobalX=300  GlobalY=0  GlobalZ=0\r\n"},
        {"empty_program", "", "\r\nInput: GlobalX=0  GlobalY=0  GlobalZ=0  GlobalF=0 (0.0)\r\n"
                              "Output: GlobalX=0  GlobalY=0  GlobalZ=0\r\n"},
    };
    for (const Row& r : rows) EXPECT_EQ(Plan(r.program), r.expected) << r.name;
}

TEST(PlanBlocks, DwellTimeCountsOnlyWithoutFeed) {
    PlannerTotals t;
    Plan("G04X+000150\r\nG01X+000600F0612\r\nG04X+000150\r\n", kSteps, &t);
    // 150 (no feed yet) + 600 x 3000 / 6000 + 150 x 3000 / 6000; the dwells move nothing.
    EXPECT_EQ(t.inputTime, 150 + 300 + 75);
    EXPECT_EQ(t.input.x, 600);
    EXPECT_EQ(t.output.x, 600);
}

TEST(PlanBlocks, ModeDigit4CapsTheNeighbouringFeed) {
    // Own mode digit 4 caps the exit level at 2400: braking from 3600 down to 2400 at the end.
    const std::string own = Plan("G01X+001000F4636\r\nX+001000F0640\r\n");
    EXPECT_NE(BlockOf(own, "Input: VP=0  V0=3600  V1=4000").find("F0624\r\nInput: X="), std::string::npos) << own;
    // The record after the one supplying VP has mode digit 4: V0 is capped at 2400, so the
    // step from 1800 is a single one and the block runs unchanged.
    const std::string next = Plan("G01X+001000F0618\r\nX+001000F4630\r\n");
    EXPECT_EQ(BlockOf(next, "Input: VP=1800  V0=3000"), "Input: VP=1800  V0=3000  V1=3000\r\nG01X+001000F4630\r\n\r\n");
}

TEST(PlanBlocks, BlockWithoutMoveBetweenProfilesRunsUnchanged) {
    const std::string out = Plan("G01X+001000F0612\r\nF0624\r\nX+000100F0560\r\n");
    EXPECT_EQ(BlockOf(out, "Input: VP=1200  V0=2400  V1=600"), "Input: VP=1200  V0=2400  V1=600\r\nG01F0624\r\n\r\n");
}

TEST(PlanBlocks, TooShortToCruiseFromStandstillAcceleratesToTheExitLevel) {
    // 30 units from 0 at 1800 before a block at 600: no cruise level above 600 fits. Braking
    // "from" 0 would run the move at feed 0, which the code writer drops.
    const std::string out = Plan("G01X+000030F0618\r\nX+000500F0560\r\n");
    EXPECT_EQ(BlockOf(out, "Input: VP=0  V0=1800  V1=600"),
              "Input: VP=0  V0=1800  V1=600\r\nG01X+000012F0560\r\nG01X+000018F0560\r\n"
              "Input: X=+000030  Y=  Z=\r\nOutput: X=30  Y=0  Z=0\r\n\r\n");
}

TEST(PlanBlocks, TooShortToCruiseFromAboveTheExitLevelBrakesFromTheEntryLevel) {
    // 30 units entered at 1200, own feed 3000, next block at 600: the braking trials from
    // 3600, 3000, 2400 and 1800 do not fit 30 units (partial sums 12, 36, ...), lowering C
    // below 1200 would no longer exceed 600, so the block brakes from its entry level 1200.
    const std::string out = Plan("G01X+002000F0612\r\nX+000030F0630\r\nX+001000F0560\r\n");
    EXPECT_EQ(BlockOf(out, "Input: VP=1200  V0=3000  V1=600"),
              "Input: VP=1200  V0=3000  V1=600\r\nG01X+000018F0612\r\nG01X+000012F0560\r\n"
              "Input: X=+000030  Y=  Z=\r\nOutput: X=30  Y=0  Z=0\r\n\r\n");
    // Ended at 600: the next block at 600 runs unchanged.
    EXPECT_EQ(BlockOf(out, "Input: VP=3000  V0=600  V1=600"),
              "Input: VP=3000  V0=600  V1=600\r\nG01X+001000F0560\r\n\r\n");
}

TEST(PlanBlocks, BrakingThatFitsNowhereKeepsTheMove) {
    // Feed step 10.2: level 2 is trunc(20.4) = 20, within band 1, so even braking from 20 to
    // 20 needs a first step of 50 units; the 1-unit block cannot take any profile.
    PlannerTotals t;
    const std::string out = Plan("G01X+001000F0420\r\nX+000001\r\nX+000100F0350\r\n", StepParams{1.02, 50}, &t);
    EXPECT_EQ(BlockOf(out, "Input: VP=20  V0=20  V1=5"), "Input: VP=20  V0=20  V1=5\r\nG01X+000001\r\n\r\n");
    EXPECT_EQ(t.output.x, t.input.x);
    EXPECT_EQ(t.output.x, 1101);
}

TEST(PlanBlocks, ShortBlockBrakesAsFarAsItCanAndTheNextOneGoesOn) {
    // 90 units cannot brake from 3000 below 1800 (the steps from 1200 would need 24 + 36 + 48);
    // the level search ends at 1800 after 56 probes, and the next block brakes from there.
    const std::string out = Plan("G01X+002000F0630\r\nX+000090\r\nX+001000F0560\r\n");
    EXPECT_EQ(BlockOf(out, "Input: VP=3000  V0=3000  V1=600"),
              "Input: VP=3000  V0=3000  V1=600\r\nG01X+000006F0630\r\nG01X+000048F0624\r\nG01X+000036F0618\r\n"
              "Input: X=+000090  Y=  Z=\r\nOutput: X=90  Y=0  Z=0\r\n\r\n");
    EXPECT_EQ(BlockOf(out, "Input: VP=3000  V0=600  V1=600"),
              "Input: VP=3000  V0=600  V1=600\r\nG01X+000928F0618\r\nG01X+000036F0618\r\nG01X+000024F0612\r\n"
              "G01X+000012F0560\r\nInput: X=+001000  Y=  Z=\r\nOutput: X=1000  Y=0  Z=0\r\n\r\n");
}

TEST(PlanBlocks, InvalidFeedStops) {
    const auto list = ReadRecords("G01X+000100F0612\r\nX+000100F0112\r\nX+000100F0612\r\n");
    std::string out;
    EXPECT_FALSE(PlanBlocks(*list, kSteps, out));
    EXPECT_EQ(out.find("GlobalX"), std::string::npos);
}

}  // namespace
