#include "core/iso/planner.h"

#include "core/iso/feed_word.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <vector>

namespace vektrum::inline core::iso {
namespace {

constexpr std::uint32_t kUnset = 65535;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
constexpr int kMaxLevelProbes = 64;

std::uint32_t LongestMove(const Record& r) {
    return std::max({AbsCoord(r.xyz[0]), AbsCoord(r.xyz[1]), AbsCoord(r.xyz[2])});
}

class Planner {
public:
    Planner(const RecordList& list, const StepParams& p, StageOutput& out)
        : list_(list), p_(p), s_(p.FeedStep()), out_(out), text_(out.Text()), profiles_(p) {
        // Index of the nearest record at or before each record that has an F word.
        lastF_.resize(list.records.size());
        std::size_t last = kNone;
        for (std::size_t i = 0; i < list.records.size(); ++i) {
            if (!list.records[i].f.empty()) last = i;
            lastF_[i] = last;
        }
        sink_ = {&out_, &totals_.output};
    }

    PlanStatus Run(const std::function<bool(std::size_t)>& keepGoing) {
        for (std::size_t c = 0; c < list_.count; ++c) {
            if (keepGoing && c % 1024 == 0 && !keepGoing(c)) return PlanStatus::Stopped;
            if (!Block(c)) return PlanStatus::InvalidFeed;
            out_.PutEmptyLine();
        }
        WriteSummary();
        return PlanStatus::Done;
    }

    const PlannerTotals& Totals() const { return totals_; }

private:
    bool Decode(std::size_t i, std::uint32_t& v) {
        // A block's three feeds mostly come from the same one or two records, which the blocks
        // around it use too: the words decoded last are kept.
        Decoded& slot = decoded_[i % std::size(decoded_)];
        if (slot.record != i) slot = {i, DecodeFeedWord(list_.records[i].f.view())};
        if (!slot.feed) return false;
        v = *slot.feed;
        return true;
    }

    bool Feeds(std::size_t c) {
        const Record& rec = list_.records[c];
        if (rec.f.empty() && v0_ == kUnset) v0_ = vp_ = 0;
        const std::size_t jp = c > 0 ? lastF_[c - 1] : kNone;
        if (jp != kNone) {
            if (!list_.records[jp].IsDwell()) {
                if (!Decode(jp, vp_)) return false;
                // Bit 1 follows the record right after the one that supplies VP.
                capV0_ = HasCapMode(list_.records[jp + 1].f);
            }
        } else if (vp_ == kUnset) {
            vp_ = 0;
        }
        if (const std::size_t j0 = lastF_[c]; j0 != kNone && !list_.records[j0].IsDwell()) {
            if (!Decode(j0, v0_)) return false;
            capV1_ = HasCapMode(list_.records[j0].f);
        }
        if (const std::size_t j1 = lastF_[c + 1];
            j1 != kNone && !list_.records[j1].IsDwell() && c + 1 != list_.count) {
            if (!Decode(j1, v1_)) return false;
        }
        return true;
    }

    bool Block(std::size_t c) {
        const Record& rec = list_.records[c];
        if (!Feeds(c)) return false;
        if (text_) {
            text_->append("Input: VP=");
            AppendNumber(*text_, vp_);
            text_->append("  V0=");
            AppendNumber(*text_, v0_);
            text_->append("  V1=");
            AppendNumber(*text_, v1_);
            text_->append("\r\n");
        }

        const std::uint32_t m = LongestMove(rec);
        if (!rec.IsDwell()) {
            totals_.input.x += CoordValue(rec.xyz[0]);
            totals_.input.y += CoordValue(rec.xyz[1]);
            totals_.input.z += CoordValue(rec.xyz[2]);
        }
        if (v0_ != 0) totals_.inputTime += static_cast<std::int64_t>((3000ull * m) / (5ull * v0_));
        else if (rec.IsDwell()) totals_.inputTime += CoordValue(rec.xyz[0]);

        if (capV1_ && v1_ > 2400) v1_ = 2400;
        if (capV0_ && v0_ > 2400) v0_ = 2400;

        if (brakeCarry_) {
            tracker_ = std::min({tracker_, v1_, v0_});
            BrakePath(rec, brakeLevel_, tracker_);
            return true;
        }
        std::uint32_t e = vp_;
        const double v0 = v0_;
        if (!(v0_ == v1_ && v1_ == vp_)) {
            if (accelCarry_ && vp_ > r_) {
                e = r_;
                accelCarry_ = false;
            }
            if (e < v0 - s_ && v0 > s_) {
                if (accelCarry_) e = r_;
                AccelPath(rec, e);
                return true;
            }
            if (v1_ < v0 - s_ && v0 > s_) {
                BrakePath(rec, v0_, v1_);
                return true;
            }
        }
        if (accelCarry_ && r_ < v0_) AccelPath(rec, r_);
        else Plain(rec);
        return true;
    }

    void Plain(const Record& rec) {
        out_.Put(rec);
        if (!rec.IsDwell()) {
            totals_.output.x += CoordValue(rec.xyz[0]);
            totals_.output.y += CoordValue(rec.xyz[1]);
            totals_.output.z += CoordValue(rec.xyz[2]);
        }
        accelCarry_ = false;
    }

    void AccelPath(const Record& rec, std::uint32_t e) {
        const double v0 = v0_;
        if (v1_ >= v0 - s_ || v0 <= s_) {
            r_ = profiles_.Accel(e, v0_, rec, &sink_);
            accelCarry_ = r_ < v0_;
            return;
        }
        AccelAndBrake(rec, e);
    }

    // Lowers the cruise level by one feed step; false when it would fall below 0 or would no
    // longer exceed the exit level.
    bool LowerCruise(std::uint32_t& c) const {
        const double next = c - s_;
        if (next < 0) return false;
        const std::uint32_t lowered = TruncFeed(next);
        if (lowered <= v1_) return false;
        c = lowered;
        return true;
    }

    // Acceleration and braking in one block.
    void AccelAndBrake(const Record& rec, std::uint32_t e) {
        const std::uint64_t d = LongestMove(rec);
        if (d == 0) {
            Plain(rec);
            return;
        }
        std::uint32_t c = v0_;
        for (;;) {
            const std::uint32_t probeCruise = TruncFeed(s_ + c);
            std::uint64_t lb = 0;
            bool fits = BrakeFits(probeCruise, v1_, p_, d);
            if (fits) {
                // The start of the unbroken run of fitting lengths that ends at d.
                const std::uint64_t full = BrakeLength(probeCruise, v1_, p_);
                lb = d >= full ? std::max<std::uint64_t>(full, 1) : d;
                if (e > c) {
                    BrakePath(rec, e, v1_);
                    return;
                }
                fits = AccelReach(e, c, p_, d - lb) == c;
            }
            if (fits) {
                SplitAccelBrake(rec, e, c, d, lb);
                return;
            }
            if (!LowerCruise(c)) {
                TooShortToCruise(rec, e);
                return;
            }
        }
    }

    // No cruise level above the exit level leaves room for both profiles.
    void TooShortToCruise(const Record& rec, std::uint32_t e) {
        if (e >= v1_) {
            BrakePath(rec, e, v1_);
            return;
        }
        // Entering below the exit level: braking "from" e would run the whole block at e (at
        // feed 0 from a standstill, which drops the move) and then jump to v1. Accelerate
        // towards the exit level instead.
        r_ = profiles_.Accel(e, v1_, rec, &sink_);
        accelCarry_ = r_ < v0_;
    }

    void SplitAccelBrake(const Record& rec, std::uint32_t e, std::uint32_t c, std::uint64_t d, std::uint64_t lb) {
        const std::uint64_t first = d - lb;
        Record a, b;
        const char g0 = rec.g.front();
        if (g0 >= '0' && g0 <= '9') a.g = b.g = rec.g;
        for (int ax = 0; ax < 3; ++ax) {
            const std::uint64_t total = AbsCoord(rec.xyz[ax]);
            const std::uint64_t part = total == d ? first : first * total / d;
            a.xyz[ax] = MakeCoord(rec.xyz[ax], static_cast<std::uint32_t>(part));
            b.xyz[ax] = MakeCoord(rec.xyz[ax], static_cast<std::uint32_t>(total - part));
        }
        profiles_.Accel(e, c, a, &sink_);
        if (!profiles_.Brake(c, v1_, b, &sink_)) Plain(b);  // cannot happen: b's lead is lb
        accelCarry_ = v1_ > c + s_;
        if (accelCarry_) r_ = c;
    }

    // Braking from cruise level p to exit level q, or as far as the block allows.
    void BrakePath(const Record& rec, std::uint32_t p, std::uint32_t q) {
        const std::uint64_t d = LongestMove(rec);
        std::uint32_t x = q;
        if (!BrakeFits(p, q, p_, d) && !SearchEndLevel(p, q, d, x)) {
            // Not even a profile at the cruise level fits: the block runs unchanged.
            Plain(rec);
            brakeCarry_ = false;
            tracker_ = kUnset;
            return;
        }
        profiles_.Brake(p, x, rec, &sink_);
        if (x > q) {
            brakeCarry_ = true;
            brakeLevel_ = x;
        } else {
            brakeCarry_ = false;
            tracker_ = kUnset;
            accelCarry_ = true;
            r_ = x;
        }
    }

    // The level search between q (does not fit) and p; false when no fitting level was found.
    bool SearchEndLevel(std::uint32_t p, std::uint32_t q, std::uint64_t d, std::uint32_t& x) const {
        double hi = p, lo = q;
        x = TruncFeed(lo);
        bool up = false, prev = false;
        for (int probe = 0; probe < kMaxLevelProbes; ++probe) {
            const bool r = BrakeFits(p, x, p_, d);
            if (r && prev) {
                if (std::fabs(std::trunc(hi - lo)) < p_.jp) return true;
                hi = lo + (hi - lo) * 0.5;
                up = true;
                x = TruncFeed(hi);
            } else if (r && !up) {
                const double nlo = lo - (hi - lo) * 0.5;
                hi = lo;
                lo = nlo;
                up = true;
                x = TruncFeed(lo);
            } else if (r) {
                const double nhi = hi - (hi - lo) * 0.5;
                lo = hi;
                hi = nhi;
                up = false;
                x = TruncFeed(hi);
            } else if (prev && up) {
                lo = lo + (hi - lo) * 0.5;
                x = TruncFeed(lo);
            } else {
                if (hi == lo) hi = p;
                lo = lo + (hi - lo) * 0.5;
                up = false;
                x = TruncFeed(lo);
            }
            prev = r;
        }
        x = p;
        return BrakeFits(p, p, p_, d);
    }

    void WriteSummary() {
        out_.PutEmptyLine();  // the summary starts with a line end
        if (!text_) return;
        std::string& out = *text_;
        const PlannerTotals& t = totals_;
        auto sums = [&out](const char* label, const auto& v) {
            out.append(label).append(" GlobalX=");
            AppendNumber(out, v.x);
            out.append("  GlobalY=");
            AppendNumber(out, v.y);
            out.append("  GlobalZ=");
            AppendNumber(out, v.z);
        };
        sums("Input:", t.input);
        out.append("  GlobalF=");
        AppendNumber(out, t.inputTime / 100);
        out.append(" (");
        AppendNumber(out, t.inputTime / 6000);
        out.append(".");
        const std::int64_t r = t.inputTime % 6000;
        // Seconds: "0", or "0" and the first digit of r, or the first two digits of r.
        if (r < 100) {
            out.append("0");
        } else if (r < 1000) {
            out.append(1, '0').append(1, static_cast<char>('0' + r / 100));
        } else {
            out.append(1, static_cast<char>('0' + r / 1000)).append(1, static_cast<char>('0' + r / 100 % 10));
        }
        sums(")\r\nOutput:", t.output);
        out.append("\r\n");
    }

    const RecordList& list_;
    StepParams p_;
    double s_;
    StageOutput& out_;
    std::string* text_;  // the trace text, when kept
    ProfileBuilder profiles_;
    ProfileSink sink_;
    PlannerTotals totals_;
    std::vector<std::size_t> lastF_;
    struct Decoded {
        std::size_t record = kNone;
        std::optional<std::uint32_t> feed;
    };
    Decoded decoded_[4];  // by record index

    std::uint32_t vp_ = kUnset, v0_ = kUnset, v1_ = kUnset;
    bool capV1_ = false;  // mode bit 0: the record supplying V0 has mode digit 4
    bool capV0_ = false;  // mode bit 1
    bool accelCarry_ = false;
    std::uint32_t r_ = 0;
    bool brakeCarry_ = false;
    std::uint32_t brakeLevel_ = 0;
    std::uint32_t tracker_ = kUnset;
};

}  // namespace

PlanStatus PlanBlocks(const RecordList& list, const StepParams& p, StageOutput& out,
                      const std::function<bool(std::size_t)>& keepGoing, PlannerTotals* totals) {
    Planner planner(list, p, out);
    const PlanStatus status = planner.Run(keepGoing);
    if (totals) *totals = planner.Totals();
    return status;
}

bool PlanBlocks(const RecordList& list, const StepParams& p, std::string& out, PlannerTotals* totals) {
    StageOutput stage(&out);
    return PlanBlocks(list, p, stage, {}, totals) == PlanStatus::Done;
}

bool PlannerFeedsValid(const RecordList& list) {
    // Feeds decodes, for every block c, the nearest F word at or before c - 1, c and (but for
    // the last block) c + 1, unless that record is a dwell: the nearest F word at or before
    // every counted record.
    std::size_t lastF = kNone, checked = kNone;
    for (std::size_t i = 0; i < list.count; ++i) {
        if (!list.records[i].f.empty()) lastF = i;
        if (lastF == checked || lastF == kNone) continue;
        const Record& r = list.records[lastF];
        if (!r.IsDwell() && !DecodeFeedWord(r.f.view())) return false;
        checked = lastF;
    }
    return true;
}

}  // namespace vektrum::core::iso
