#include "core/iso/profiles.h"
#include "core/iso/records.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using namespace vektrum::iso;

Record Move(const char* x, const char* y = "", const char* z = "", const char* g = "01") {
    Record r;
    r.g.assign(g);
    r.xyz[0].assign(x);
    r.xyz[1].assign(y);
    r.xyz[2].assign(z);
    return r;
}

TEST(Profiles, BandAndLevels) {
    const StepParams p{60, 2};  // feed step 600
    EXPECT_EQ(Band(0, p), 1u);
    EXPECT_EQ(Band(1199, p), 1u);
    EXPECT_EQ(Band(1200, p), 2u);
    EXPECT_EQ(Band(1799, p), 2u);
    EXPECT_EQ(Band(1800, p), 3u);
    EXPECT_EQ(Level(3, p), 1800u);
}

TEST(Profiles, AccelerationExample) {
    const StepParams p{60, 2};
    ProfileBuilder b(p);
    std::string out;
    MoveSums sums;
    StageOutput stage(&out);
    const ProfileSink sink{&stage, &sums};
    EXPECT_EQ(b.Accel(0, 1800, Move("+001000"), &sink), 1800u);
    EXPECT_EQ(out,
              "G01X+000002F0560\r\n"
              "G01X+000004F0612\r\n"
              "G01X+000006F0618\r\n"
              "G01X+000988F0618\r\n"
              "Input: X=+001000  Y=  Z=\r\n"
              "Output: X=1000  Y=0  Z=0\r\n");
    EXPECT_EQ(sums.x, 1000);
}

TEST(Profiles, AccelerationShorterThanFirstStep) {
    const StepParams p{60, 5};
    ProfileBuilder b(p);
    std::string out;
    StageOutput stage(&out);
    const ProfileSink sink{&stage, nullptr};
    // 3 units: one record of the whole move, marked last; no final record. Reached: level 2.
    EXPECT_EQ(b.Accel(0, 1800, Move("-000003"), &sink), 1200u);
    EXPECT_EQ(out, "G01X-000003F0560\r\nInput: X=-000003  Y=  Z=\r\nOutput: X=-3  Y=0  Z=0\r\n");
}

TEST(Profiles, YLeadsAndEmptyFieldsStayEmpty) {
    const StepParams p{60, 2};
    ProfileBuilder b(p);
    std::string out;
    StageOutput stage(&out);
    const ProfileSink sink{&stage, nullptr};
    b.Accel(0, 1200, Move("", "-000100", "", "04"), &sink);
    EXPECT_EQ(out,
              "G04Y-000002F0560\r\n"
              "G04Y-000004F0612\r\n"
              "G04Y-000094F0612\r\n"
              "Input: X=  Y=-000100  Z=\r\n"
              "Output: X=0  Y=-100  Z=0\r\n");
}

TEST(Profiles, BrakingWrittenCruiseFirst) {
    const StepParams p{60, 2};
    ProfileBuilder b(p);
    std::string out;
    MoveSums sums;
    StageOutput stage(&out);
    const ProfileSink sink{&stage, &sums};
    // Two axes, G not a digit: no G in the step records.
    ASSERT_TRUE(b.Brake(1800, 0, Move("+000100", "-000050", "", "X1"), &sink));
    EXPECT_EQ(out,
              "X+000088Y-000044F0618\r\n"
              "X+000006Y-000003F0618\r\n"
              "X+000004Y-000002F0612\r\n"
              "X+000002Y-000001F0560\r\n"
              "Input: X=+000100  Y=-000050  Z=\r\n"
              "Output: X=100  Y=-50  Z=0\r\n");
    EXPECT_EQ(sums.y, -50);
    // Too short for the steps 2 + 4 below 1800: nothing is written.
    out.clear();
    EXPECT_FALSE(b.Brake(1800, 0, Move("+000005"), &sink));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(b.Brake(1800, 0, Move("+000006"), nullptr));
    // Below 2400 the full braking length is 2 + 4 + 6; a move of exactly 2 + 4 fits too (used
    // up before the last step), the lengths between do not.
    EXPECT_EQ(BrakeLength(2400, 0, p), 12u);
    for (const auto& [len, fits] : {std::pair{"+000006", true}, std::pair{"+000007", false},
                                    std::pair{"+000011", false}, std::pair{"+000012", true}}) {
        EXPECT_EQ(b.Brake(2400, 0, Move(len), nullptr), fits) << len;
        EXPECT_EQ(BrakeFits(2400, 0, p, CoordValue(std::string_view(len))), fits) << len;
    }
    // Shorter than the first step while the cruise level lies below the next step's level.
    EXPECT_TRUE(b.Brake(1000, 0, Move("+000001"), nullptr));
    EXPECT_FALSE(b.Brake(1800, 0, Move("+000001"), nullptr));
}

TEST(Profiles, ProportionalPiecesDoNotOverflow) {
    // 5000 x 999999 overflows 32 bits; the other axis must still move in proportion.
    const StepParams p{0.6, 5000};
    ProfileBuilder b(p);
    std::string out;
    StageOutput stage(&out);
    const ProfileSink sink{&stage, nullptr};
    b.Accel(0, 6, Move("+999999", "+999998"), &sink);
    EXPECT_EQ(out.substr(0, out.find("\r\n")), "G01X+005000Y+004999F0360");
}

// The planner's closed-form trials agree with the step-by-step builders, on moves of one axis
// and of several, including lengths around the partial sums of the steps.
TEST(Profiles, ClosedFormTrialsMatchTheBuilders) {
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        const double j = std::uniform_real_distribution<double>(0.17, 400)(rng);
        const StepParams p{((j * 0.6) * 0.01) * 100, std::uniform_int_distribution<std::uint32_t>(1, 40)(rng)};
        ProfileBuilder b(p);
        const std::uint32_t lo = std::uniform_int_distribution<std::uint32_t>(0, 20000)(rng);
        const std::uint32_t hi = std::uniform_int_distribution<std::uint32_t>(0, 20000)(rng);
        std::uint64_t length = std::uniform_int_distribution<std::uint64_t>(0, 3000)(rng);
        const std::uint64_t full = BrakeLength(hi, lo, p);
        if (round % 3 == 0 && full <= 999999) length = full + (round % 2) - 1 + (full == 0);
        if (round % 3 == 1) {  // a partial sum of the braking steps
            length = 0;
            const int steps = std::uniform_int_distribution<int>(0, 6)(rng);
            for (std::uint64_t i = Band(lo, p); i < Band(lo, p) + steps; ++i) length += p.k * i;
            length += (round % 2);
        }
        char x[32], y[32];
        std::snprintf(x, sizeof x, "+%06llu", static_cast<unsigned long long>(length));
        std::snprintf(y, sizeof y, "-%06llu", static_cast<unsigned long long>(length * (round % 5) / 5));
        const Record rec = Move(x, y, round % 2 ? "+000000" : "");
        SCOPED_TRACE(testing::Message() << "jp=" << p.jp << " k=" << p.k << " lo=" << lo << " hi=" << hi
                                        << " length=" << length);
        EXPECT_EQ(AccelReach(lo, hi, p, length), b.Accel(lo, hi, rec, nullptr));
        EXPECT_EQ(BrakeFits(hi, lo, p, length), b.Brake(hi, lo, rec, nullptr));
        if (length >= full) {
            EXPECT_TRUE(BrakeFits(hi, lo, p, length));
        }
    }
}

}  // namespace
