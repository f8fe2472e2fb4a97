#include "core/iso/profiles.h"

#include "core/iso/feed_word.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace vektrum::iso {
namespace {

// The axis with the largest rest; on a tie the earlier of X, Y, Z.
int LeadingAxis(const std::uint64_t rest[3]) {
    int lead = 0;
    for (int a = 1; a < 3; ++a)
        if (rest[a] > rest[lead]) lead = a;
    return lead;
}

// The piece of axis `a` in a step that moves `p` units on the leading axis. Exact: the
// product cannot overflow 64 bits (p and the rests stay below 2^32 and 10^7).
std::uint64_t ProportionalPiece(std::uint64_t p, const std::uint64_t rest[3], int a, int lead) {
    return a == lead ? p : p * rest[a] / rest[lead];
}

// Step records keep the source's G only when it starts with a digit.
Field<2> StepG(const Record& source) {
    const char c = source.g.front();
    return c >= '0' && c <= '9' ? source.g : Field<2>{};
}

std::uint64_t Triangle(std::uint64_t n) { return n * (n + 1) / 2; }

// The length the steps i0..j of a profile move on the leading axis (0 when j < i0).
std::uint64_t StepSum(std::uint64_t i0, std::uint64_t j, std::uint32_t k) {
    return j < i0 ? 0 : k * (Triangle(j) - Triangle(i0 - 1));
}

// The first n >= from with c < trunc(n x jp x 10).
std::uint64_t FirstLevelAbove(std::uint32_t c, std::uint64_t from, const StepParams& p) {
    const double cd = static_cast<double>(c);
    auto above = [&](std::uint64_t n) { return cd < std::trunc(LevelReal(n, p)); };
    std::uint64_t n = static_cast<std::uint64_t>((cd + 1.0) / p.FeedStep());
    if (n < from) n = from;
    while (n > from && above(n - 1)) --n;
    while (!above(n)) ++n;
    return n;
}

// The first step index q >= i0 whose steps i0..q move more than `length` units.
std::uint64_t FirstSumAbove(std::uint64_t i0, std::uint64_t length, std::uint32_t k) {
    const std::uint64_t m = Triangle(i0 - 1) + length / k;  // Triangle(q) > m is wanted
    auto q = static_cast<std::uint64_t>((std::sqrt(8.0 * static_cast<double>(m) + 1.0) - 1.0) / 2.0);
    while (q > 0 && Triangle(q) > m) --q;
    while (Triangle(q) <= m) ++q;
    return std::max(q, i0);
}

}  // namespace

std::uint32_t TruncFeed(double v) {
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(v);
}

std::uint32_t Band(std::uint32_t v, const StepParams& p) {
    const double s = p.FeedStep();
    const double vd = static_cast<double>(v);
    auto i = static_cast<std::uint64_t>(vd / s);
    while (i > 0 && static_cast<double>(i) * s > vd) --i;
    while (static_cast<double>(i + 1) * s <= vd) ++i;
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(i, 1));
}

namespace {

// The final record of a profile: what the steps left of the move, at the given feed; none
// when the steps took it all.
std::optional<Record> Remainder(const Record& source, const std::uint64_t (&used)[3], const Field<2>& g,
                                std::uint32_t feed) {
    Record r;
    r.g = g;
    bool any = false;
    for (int ax = 0; ax < 3; ++ax) {
        const std::uint64_t total = AbsCoord(source.xyz[ax]);
        const std::uint64_t rem = total > used[ax] ? total - used[ax] : 0;
        any = any || rem != 0;
        r.xyz[ax] = MakeCoord(source.xyz[ax], static_cast<std::uint32_t>(rem));
    }
    r.f = EncodeFeedWord(feed);
    if (!any) return std::nullopt;
    return r;
}

}  // namespace

std::uint32_t ProfileBuilder::Accel(std::uint32_t a, std::uint32_t b, const Record& source,
                                    const ProfileSink* sink) {
    work_.clear();
    std::uint64_t i = Band(a, p_);
    std::uint64_t rest[3], used[3] = {0, 0, 0};
    for (int ax = 0; ax < 3; ++ax) rest[ax] = AbsCoord(source.xyz[ax]);
    std::uint32_t level = std::max(Level(i, p_), a);
    const Field<2> g = StepG(source);
    bool lastNext = false, withFinal = true;
    std::uint32_t reached = 0;
    for (;;) {
        if (rest[0] == 0 && rest[1] == 0 && rest[2] == 0) {
            reached = Level(i - 1, p_);
            withFinal = false;
            break;
        }
        const int lead = LeadingAxis(rest);
        const std::uint64_t step = std::uint64_t{p_.k} * i;
        const bool whole = static_cast<double>(b) < LevelReal(i, p_);
        bool last = lastNext;
        Record r;
        r.g = g;
        for (int ax = 0; ax < 3; ++ax) {
            std::uint64_t piece = whole ? rest[ax] : ProportionalPiece(step, rest, ax, lead);
            if (piece > rest[ax]) {
                piece = rest[ax];
                last = true;
            }
            r.xyz[ax] = MakeCoord(source.xyz[ax], static_cast<std::uint32_t>(piece));
            used[ax] += piece;
        }
        r.f = EncodeFeedWord(whole ? b : level);
        work_.push_back(r);
        ++i;
        level = Level(i, p_);
        if (b < level || last) break;
        std::uint64_t take[3];
        bool negative = false;
        for (int ax = 0; ax < 3; ++ax) {
            take[ax] = ProportionalPiece(step, rest, ax, lead);
            negative = negative || take[ax] > rest[ax];
        }
        if (negative) lastNext = true;
        else
            for (int ax = 0; ax < 3; ++ax) rest[ax] -= take[ax];
    }
    if (withFinal) {
        reached = std::min(level, b);
        if (auto r = Remainder(source, used, g, reached)) work_.push_back(*r);
    }
    if (sink) Write(source, false, *sink);
    return reached;
}

bool ProfileBuilder::Brake(std::uint32_t a, std::uint32_t b, const Record& source, const ProfileSink* sink) {
    work_.clear();
    std::uint64_t i = Band(b, p_);
    std::uint64_t rest[3], used[3] = {0, 0, 0};
    for (int ax = 0; ax < 3; ++ax) rest[ax] = AbsCoord(source.xyz[ax]);
    std::uint32_t level = std::max(Level(i, p_), b);
    const Field<2> g = StepG(source);
    bool withFinal = true;
    for (;;) {
        if (rest[0] == 0 && rest[1] == 0 && rest[2] == 0) {
            withFinal = false;
            break;
        }
        const int lead = LeadingAxis(rest);
        const std::uint64_t step = std::uint64_t{p_.k} * i;
        const bool whole = static_cast<double>(a) < LevelReal(i, p_);
        Record r;
        r.g = g;
        for (int ax = 0; ax < 3; ++ax) {
            const std::uint64_t piece =
                std::min(whole ? rest[ax] : ProportionalPiece(step, rest, ax, lead), rest[ax]);
            r.xyz[ax] = MakeCoord(source.xyz[ax], static_cast<std::uint32_t>(piece));
            used[ax] += piece;
        }
        r.f = EncodeFeedWord(whole ? a : level);
        work_.push_back(r);
        ++i;
        level = Level(i, p_);
        if (a < level) break;
        std::uint64_t take[3];
        for (int ax = 0; ax < 3; ++ax) {
            take[ax] = ProportionalPiece(step, rest, ax, lead);
            if (take[ax] > rest[ax]) return false;
        }
        for (int ax = 0; ax < 3; ++ax) rest[ax] -= take[ax];
    }
    if (withFinal) {
        if (auto r = Remainder(source, used, g, a)) work_.push_back(*r);
    }
    if (sink) Write(source, true, *sink);
    return true;
}

void ProfileBuilder::Write(const Record& source, bool reversed, const ProfileSink& sink) {
    StageOutput& out = *sink.out;
    std::int64_t sum[3] = {0, 0, 0};
    auto put = [&](const Record& r) {
        out.Put(r);
        for (int ax = 0; ax < 3; ++ax) sum[ax] += CoordValue(r.xyz[ax]);
    };
    if (reversed)
        for (auto it = work_.rbegin(); it != work_.rend(); ++it) put(*it);
    else
        for (const Record& r : work_) put(r);
    if (std::string* text = out.Text()) {
        AppendInputTrace(source, *text);
        text->append("Output: X=");
        AppendNumber(*text, sum[0]);
        text->append("  Y=");
        AppendNumber(*text, sum[1]);
        text->append("  Z=");
        AppendNumber(*text, sum[2]);
        text->append("\r\n");
    }
    if (!source.IsDwell() && sink.sums) {
        sink.sums->x += sum[0];
        sink.sums->y += sum[1];
        sink.sums->z += sum[2];
    }
}

std::uint32_t AccelReach(std::uint32_t a, std::uint32_t b, const StepParams& p, std::uint64_t lead) {
    const std::uint64_t i0 = Band(a, p);
    if (lead == 0) return Level(i0 - 1, p);
    // The step that ends the profile with room to spare: the first i with b < level(i + 1).
    const std::uint64_t top = FirstLevelAbove(b, i0 + 1, p) - 1;
    // The step that no longer fits whole.
    const std::uint64_t q = FirstSumAbove(i0, lead, p.k);
    if (q > top) return b;
    if (StepSum(i0, q - 1, p.k) == lead) return Level(q - 1, p);  // used up exactly before step q
    return std::min(Level(q + 1, p), b);
}

std::uint64_t BrakeLength(std::uint32_t a, std::uint32_t b, const StepParams& p) {
    const std::uint64_t i0 = Band(b, p);
    // Steps i0..top are made; the last one takes whatever is left, the others take k x i.
    const std::uint64_t top = FirstLevelAbove(a, i0 + 1, p) - 1;
    return StepSum(i0, top - 1, p.k);
}

bool BrakeFits(std::uint32_t a, std::uint32_t b, const StepParams& p, std::uint64_t lead) {
    if (lead >= BrakeLength(a, b, p)) return true;
    // Shorter: fits only when the steps use the move up exactly.
    const std::uint64_t i0 = Band(b, p);
    const std::uint64_t q = FirstSumAbove(i0, lead, p.k);
    return StepSum(i0, q - 1, p.k) == lead;
}

}  // namespace vektrum::iso
