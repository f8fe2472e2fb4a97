// Acceleration and braking step profiles: a block's move cut into step records whose feed
// rises (or falls) by one feed step from record to record, every step lasting the same time.
//
// The profile of a move depends only on the length of its leading axis: the other axes move
// in proportion (computed exactly, without overflow) and never outgrow the leading one. The
// planner's trials therefore work on that length alone, in closed form, in time independent
// of the move length and of the number of steps (see AccelReach, BrakeFits, BrakeLength).
#pragma once

#include "core/iso/records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vektrum::iso {

// The two derived import parameters the profiles use.
struct StepParams {
    double jp = 1;        // scaled jump; a feed step is 10 x jp feed units
    std::uint32_t k = 1;  // step pulse count: step i moves k x i units on the leading axis

    double FeedStep() const { return 10.0 * jp; }
};

// Truncation toward zero into a feed value (clamped to the unsigned 32-bit range).
std::uint32_t TruncFeed(double v);

// The real level of step i, i x jp x 10 computed in that order, and its whole part.
inline double LevelReal(std::uint64_t i, const StepParams& p) { return static_cast<double>(i) * p.jp * 10.0; }
inline std::uint32_t Level(std::uint64_t i, const StepParams& p) { return TruncFeed(LevelReal(i, p)); }

// The band of a feed value: the step index i with i x s <= v < (i + 1) x s; at least 1.
std::uint32_t Band(std::uint32_t v, const StepParams& p);

// Signed sums of the moves written (the planner's output sums).
struct MoveSums {
    std::int64_t x = 0, y = 0, z = 0;
};

// Where a written profile goes: its records and trace line to `out`; the signed sums of its
// records are added to `sums` unless the source is a dwell (G04).
struct ProfileSink {
    StageOutput* out = nullptr;
    MoveSums* sums = nullptr;
};

// The profile builders, step by step. With a sink they write; without one they only compute
// (kept for checking the closed forms). The work list grows with the number of steps, never
// with the move length, and is reused from call to call.
class ProfileBuilder {
public:
    explicit ProfileBuilder(const StepParams& p) : p_(p) {}

    // From start level `a` up towards target level `b`; returns the feed value reached.
    std::uint32_t Accel(std::uint32_t a, std::uint32_t b, const Record& source, const ProfileSink* sink);
    // From cruise level `a` down to end level `b`; returns whether it fits into the move (when
    // it does not, nothing is written).
    bool Brake(std::uint32_t a, std::uint32_t b, const Record& source, const ProfileSink* sink);

private:
    void Write(const Record& source, bool reversed, const ProfileSink& sink);

    StepParams p_;
    std::vector<Record> work_;
};

// The trials, in closed form, on a move whose leading axis is `lead` units long.
// The value Accel(a, b) reaches.
std::uint32_t AccelReach(std::uint32_t a, std::uint32_t b, const StepParams& p, std::uint64_t lead);
// Whether Brake(a, b) fits.
bool BrakeFits(std::uint32_t a, std::uint32_t b, const StepParams& p, std::uint64_t lead);
// The full braking length of Brake(a, b): every length from it on fits, and so do the lengths
// at which the steps use the move up exactly (a partial sum of the steps); no other length does.
std::uint64_t BrakeLength(std::uint32_t a, std::uint32_t b, const StepParams& p);

}  // namespace vektrum::iso
