// Large programs converted in pieces on several threads: each piece starts from the state the
// lines just before it are likely to leave, and is converted again from the state its
// predecessor really leaves wherever the two differ; the pieces' results are joined as one
// pass front to back would give them. The threads take the pieces one after another and join
// them as they finish.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/formats/line_sink.h"
#include "core/formats/pieces.h"
#include "core/iso/gcode_convert.h"
#include "core/iso/gcode_piece.h"

namespace vektrum::inline core::iso {
namespace {

// The first line start at or after `at`.
std::size_t LineStartFrom(std::string_view text, std::size_t at) {
    if (at == 0 || at >= text.size()) return std::min(at, text.size());
    if (text[at - 1] == '\n') return at;
    const std::size_t lf = text.find('\n', at);
    return lf == std::string_view::npos ? text.size() : lf + 1;
}

// Converts the lines of `text` from `start` and gives the state they leave.
GcodeModalState StateAfter(std::string_view text, const GcodeModalState& start, const GcodeParams& params) {
    GcodePiece p;
    p.text = text;
    p.start = start;
    p.stateOnly = true;
    ConvertGcodePiece(params, p);
    return p.state;
}

// How far back from a piece's start the conversion looks for the state it starts from, and
// how much of the program's beginning (where the modes are usually set once) it reads first.
constexpr std::size_t kLookBackBytes = 64 << 10;
constexpr std::size_t kHeadBytes = 16 << 10;
// The smallest piece a large program is cut into.
constexpr std::size_t kLeastPieceBytes = 512 << 10;

// Where the program's head ends, at a line start before `begin`.
std::size_t HeadEnd(std::string_view text, std::size_t begin) {
    return LineStartFrom(text, std::min(kHeadBytes, begin));
}

// The state at `begin` as the lines just before it leave it, from `head`, the state the
// program's head leaves. Right for any program whose moves there are absolute and whose modes
// are set there or in its head; the caller checks it against the state that the previous piece
// really leaves and converts again where it differs.
GcodeModalState LikelyStateAt(std::string_view text, std::size_t begin, const GcodeModalState& head,
                              const GcodeParams& params) {
    const std::size_t from = std::max(HeadEnd(text, begin),
                                      begin > kLookBackBytes ? LineStartFrom(text, begin - kLookBackBytes) : 0);
    return StateAfter(text.substr(from, begin - from), head, params);
}

// Reserves room for `n` bytes of records in huge pages where the system has them, and maps now
// the small pages before the first huge page, where the records start (one by one they would
// cost a fault each). The room is an estimate, mostly longer than the records: the small pages
// at its far end are left to come with their first touch, if any.
void ReserveRecords(std::string& records, std::size_t n) {
    records.reserve(n);
    formats::detail::AdviseHugePages(records.data(), records.capacity());
    formats::detail::MapRoomStart(records.data(), records.capacity());
}

// The room of `n` bytes a piece of a cut text writes its records into, within `bytes`: a large
// one on huge pages from its first byte where the system has them (one that started inside a
// huge page's span would begin with up to 2 MB of small pages, a fault each). Small rooms (of
// small pieces, cut so by tests) are not worth it.
GcodeRecordRoom NewRoom(std::size_t n, std::unique_ptr<char[]>& bytes) {
    constexpr std::size_t kHuge = formats::detail::kHugePage;
    const bool huge = n >= 2 * kHuge;
    bytes = std::make_unique_for_overwrite<char[]>(huge ? n + kHuge : n);  // the slack is never touched
    char* data = bytes.get();
    if (huge) {
        data += (kHuge - reinterpret_cast<std::uintptr_t>(data) % kHuge) % kHuge;
        formats::detail::AdviseHugePages(data, n);
    }
    return {data, n};
}

// Appends a piece's records after those of the pieces before it, without its first feed word
// ("F" and its four characters) where those end on the same word, as one pass would write
// them; `lastFeed` is the word they end on (nullptr while none has a move), and becomes the
// piece's.
void AppendPiece(std::string& out, GcodePiece& p, const GcodeFeedWord*& lastFeed) {
    const bool drop = lastFeed && p.firstFeedAt != std::string::npos && *lastFeed == p.firstFeed;
    auto append = [&](const char* bytes, std::size_t base, std::size_t size) {
        std::size_t from = 0;
        if (drop && p.firstFeedAt >= base && p.firstFeedAt < base + size) {
            from = p.firstFeedAt - base;
            out.append(bytes, from);
            from += 5;
        }
        out.append(bytes + from, size - from);
    };
    if (p.room) append(p.room->data, 0, p.roomUsed);
    append(p.records.data(), p.roomUsed, p.records.size());
    std::string().swap(p.records);
    if (p.firstFeedAt != std::string::npos) lastFeed = &p.lastFeed;
}

// Joins the converted pieces, front to back, into what one pass over the whole text gives:
// `records` holds the records of the first `joined` pieces, ending on `lastFeed`.
GcodeConversion Join(std::vector<GcodePiece>& pieces, std::string&& records, std::size_t joined,
                     const GcodeFeedWord* lastFeed) {
    GcodeConversion result;
    result.records = std::move(records);
    std::unordered_map<std::string, std::size_t> warned;
    std::size_t lineBase = 0;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        GcodePiece& p = pieces[k];
        for (GcodeWarning& w : p.warnings) {
            const auto [it, added] = warned.try_emplace(w.word, result.warnings.size());
            if (added) {
                w.firstLine += lineBase;
                result.warnings.push_back(std::move(w));
            } else {
                result.warnings[it->second].lines += w.lines;
            }
        }
        if (p.refused) {
            result.line = lineBase + p.refusedLine;
            result.message = "Строка " + std::to_string(result.line) + ": " + p.refusal + ".";
            result.records.clear();
            return result;
        }
        lineBase += p.lines;
        if (k >= joined) AppendPiece(result.records, p, lastFeed);
    }
    result.ok = true;
    return result;
}

// The pieces of one conversion, taken by its threads one after another as each finishes the
// last it took, so that pieces that take longer than others (more arcs, more changes of
// shape, a slower core) do not hold up the end. Each piece writes its records into a room of
// its own; a thread that finishes a piece also joins the records of the finished pieces,
// front to back, while the others go on converting. What is left is joined once all have
// ended.
class PieceRun {
public:
    PieceRun(std::string_view gcode, const GcodeParams& params, std::vector<GcodePiece>& pieces)
        : gcode_(gcode), params_(params), pieces_(pieces), rooms_(pieces.size()), roomBytes_(pieces.size()),
          done_(pieces.size()) {}

    GcodeConversion Run(std::size_t threads) {
        RunPieces(std::min(threads, pieces_.size()), [this](std::size_t) {
            for (std::size_t k = next_++; k < pieces_.size(); k = next_++) {
                Convert(k);
                done_[k].store(true);
                JoinDone();
            }
        });
        // A piece that started from another state than the one its predecessor left is
        // converted again from the right one.
        for (std::size_t k = std::max<std::size_t>(joined_, 1); k < pieces_.size() && !pieces_[k - 1].refused;
             ++k) {
            if (pieces_[k].start == pieces_[k - 1].state) continue;
            GcodePiece again;
            again.text = pieces_[k].text;
            again.start = pieces_[k - 1].state;
            ConvertGcodePiece(params_, again);
            pieces_[k] = std::move(again);
        }
        return Join(pieces_, std::move(records_), joined_, lastFeed_);
    }

private:
    void Convert(std::size_t k) {
        GcodePiece& p = pieces_[k];
        if (k > 0) {
            const std::size_t begin = static_cast<std::size_t>(p.text.data() - gcode_.data());
            std::call_once(headOnce_, [&] {
                head_ = StateAfter(gcode_.substr(0, HeadEnd(gcode_, begin)), GcodeModalState{}, params_);
            });
            p.start = LikelyStateAt(gcode_, begin, head_, params_);
        }
        const std::size_t estimate = p.text.size() + p.text.size() / 4;  // records are mostly shorter
        rooms_[k] = NewRoom(estimate, roomBytes_[k]);
        p.room = &rooms_[k];
        ConvertGcodePiece(params_, p);
    }

    // Joins the finished pieces that follow the joined ones, on whichever thread gets there;
    // stops for good at a piece that was refused or that started from another state than its
    // predecessor left (those are left to the end). A piece finished while another thread
    // was joining is seen by that thread once it lets go.
    void JoinDone() {
        for (;;) {
            {
                const std::unique_lock<std::mutex> lock(joinLock_, std::try_to_lock);
                if (!lock.owns_lock()) return;
                for (std::size_t k = joined_; !stopped_ && k < pieces_.size() && done_[k].load(); k = ++joined_) {
                    GcodePiece& p = pieces_[k];
                    if (p.refused || (k > 0 && p.start != pieces_[k - 1].state)) {
                        stopped_ = true;
                        break;
                    }
                    // Room for the records of the whole text, in huge pages where the system
                    // has them.
                    if (k == 0) ReserveRecords(records_, gcode_.size() + gcode_.size() / 4);
                    AppendPiece(records_, p, lastFeed_);
                    roomBytes_[k].reset();
                    p.room = nullptr;
                    p.roomUsed = 0;
                }
                toJoin_.store(stopped_ ? pieces_.size() : joined_);
            }
            // A piece that finished while the lock was held, its thread gone on.
            const std::size_t k = toJoin_.load();
            if (k >= pieces_.size() || !done_[k].load()) return;
        }
    }

    std::string_view gcode_;
    const GcodeParams& params_;
    std::vector<GcodePiece>& pieces_;
    std::vector<GcodeRecordRoom> rooms_;
    std::vector<std::unique_ptr<char[]>> roomBytes_;
    std::vector<std::atomic<bool>> done_;
    std::atomic<std::size_t> next_{0};
    std::once_flag headOnce_;
    GcodeModalState head_;

    std::mutex joinLock_;
    std::string records_;     // of the pieces joined
    std::size_t joined_ = 0;  // pieces whose records are in `records_`
    bool stopped_ = false;
    std::atomic<std::size_t> toJoin_{0};  // the next piece to join as of the last join
    const GcodeFeedWord* lastFeed_ = nullptr;
};

// The text cut at the first line start at or after each of `cuts`.
std::vector<GcodePiece> Cut(std::string_view gcode, std::span<const std::size_t> cuts) {
    std::vector<GcodePiece> pieces;
    std::size_t begin = 0;
    for (const std::size_t cut : cuts) {
        const std::size_t at = LineStartFrom(gcode, std::max(cut, begin));
        if (at <= begin || at >= gcode.size()) continue;
        pieces.emplace_back().text = gcode.substr(begin, at - begin);
        begin = at;
    }
    pieces.emplace_back().text = gcode.substr(begin);
    return pieces;
}

GcodeConversion ConvertCut(std::string_view gcode, const GcodeParams& params, std::span<const std::size_t> cuts,
                           std::size_t threads) {
    std::vector<GcodePiece> pieces = Cut(gcode, cuts);
    if (pieces.size() == 1) {
        // On its own: its records are the whole's, written straight into their final place.
        ReserveRecords(pieces.front().records, gcode.size() + gcode.size() / 4);
        ConvertGcodePiece(params, pieces.front());
        std::string records = std::move(pieces.front().records);
        return Join(pieces, std::move(records), 1, nullptr);
    }
    return PieceRun(gcode, params, pieces).Run(threads);
}

}  // namespace

GcodeConversion ConvertGcode(std::string_view gcode, const GcodeParams& params) {
    GcodeConversion result;
    if (const GcodeParamCheck check = CheckGcodeParams(params); check != GcodeParamCheck::Ok) {
        result.message = GcodeParamText(check);
        return result;
    }
    // Several pieces a thread, each a share of what is left and smaller towards the end, so
    // that the threads end close together however the work is spread over the text and
    // however fast each runs.
    const std::size_t threads = PiecesFor(gcode.size());
    std::vector<std::size_t> cuts;
    if (threads > 1) {
        for (std::size_t at = 0;;) {
            const std::size_t left = gcode.size() - at;
            at += std::max(kLeastPieceBytes, left / (2 * threads));
            if (at + kLeastPieceBytes / 2 >= gcode.size()) break;
            cuts.push_back(at);
        }
    }
    return ConvertCut(gcode, params, cuts, threads);
}

namespace detail {
GcodeConversion ConvertGcodeCut(std::string_view gcode, const GcodeParams& params,
                                std::span<const std::size_t> cuts) {
    GcodeConversion result;
    if (const GcodeParamCheck check = CheckGcodeParams(params); check != GcodeParamCheck::Ok) {
        result.message = GcodeParamText(check);
        return result;
    }
    return ConvertCut(gcode, params, cuts, std::min<std::size_t>(cuts.size() + 1, 4));
}
}  // namespace detail

}  // namespace vektrum::inline core::iso
