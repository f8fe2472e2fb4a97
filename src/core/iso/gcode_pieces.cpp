// Large programs converted in pieces on several threads: each piece starts from the state the
// lines just before it are likely to leave, and is converted again from the state its
// predecessor really leaves wherever the two differ; the pieces' results are then joined as
// one pass front to back would give them.
#include <algorithm>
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
    ConvertGcodePiece(params, p);
    return p.state;
}

// How far back from a piece's start the conversion looks for the state it starts from, and
// how much of the program's beginning (where the modes are usually set once) it reads first.
constexpr std::size_t kLookBackBytes = 64 << 10;
constexpr std::size_t kHeadBytes = 16 << 10;

// The state at `begin` as the lines just before it leave it, from the state the program's
// head leaves. Right for any program whose moves there are absolute and whose modes are set
// there or in its head; the caller checks it against the state that the previous piece really
// leaves and converts again where it differs.
GcodeModalState LikelyStateAt(std::string_view text, std::size_t begin, const GcodeParams& params) {
    const std::size_t headEnd = LineStartFrom(text, std::min(kHeadBytes, begin));
    const GcodeModalState head = StateAfter(text.substr(0, headEnd), GcodeModalState{}, params);
    const std::size_t from =
        std::max(headEnd, begin > kLookBackBytes ? LineStartFrom(text, begin - kLookBackBytes) : 0);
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

// Joins the converted pieces, front to back, into what one pass over the whole text gives.
GcodeConversion Join(std::vector<GcodePiece>& pieces) {
    GcodeConversion result;
    std::unordered_map<std::string, std::size_t> warned;
    std::size_t lineBase = 0;
    const GcodeFeedWord* lastFeed = nullptr;  // the word of the last move record so far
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
        if (k == 0) {
            result.records = std::move(p.records);  // with the room reserved for all pieces
        } else if (p.firstFeedAt != std::string::npos && lastFeed && *lastFeed == p.firstFeed) {
            // The sequential pass would not repeat the word: drop "F" and its four characters.
            result.records.append(p.records, 0, p.firstFeedAt);
            result.records.append(p.records, p.firstFeedAt + 5);
        } else {
            result.records += p.records;
        }
        std::string().swap(p.records);
        if (p.firstFeedAt != std::string::npos) lastFeed = &p.lastFeed;
    }
    result.ok = true;
    return result;
}

GcodeConversion ConvertCut(std::string_view gcode, const GcodeParams& params,
                           std::span<const std::size_t> cuts) {
    std::vector<GcodePiece> pieces;
    std::size_t begin = 0;
    for (const std::size_t cut : cuts) {
        const std::size_t at = LineStartFrom(gcode, std::max(cut, begin));
        if (at <= begin || at >= gcode.size()) continue;
        pieces.emplace_back().text = gcode.substr(begin, at - begin);
        begin = at;
    }
    pieces.emplace_back().text = gcode.substr(begin);
    // Room for the records of the whole text (usually shorter than its lines) with the first
    // piece, which takes the others' after it, in huge pages where the system has them.
    ReserveRecords(pieces.front().records, gcode.size() + gcode.size() / 4);

    RunPieces(pieces.size(), [&](std::size_t k) {
        GcodePiece& p = pieces[k];
        if (k > 0) {
            p.start = LikelyStateAt(gcode, static_cast<std::size_t>(p.text.data() - gcode.data()), params);
            ReserveRecords(p.records, p.text.size() + p.text.size() / 4);
        }
        ConvertGcodePiece(params, p);
    });
    // A piece that started from another state than the one its predecessor left is converted
    // again from the right one.
    for (std::size_t k = 1; k < pieces.size() && !pieces[k - 1].refused; ++k) {
        if (pieces[k].start == pieces[k - 1].state) continue;
        GcodePiece again;
        again.text = pieces[k].text;
        again.start = pieces[k - 1].state;
        ConvertGcodePiece(params, again);
        pieces[k] = std::move(again);
    }
    return Join(pieces);
}

}  // namespace

GcodeConversion ConvertGcode(std::string_view gcode, const GcodeParams& params) {
    const std::size_t pieces = PiecesFor(gcode.size());
    std::vector<std::size_t> cuts;
    for (std::size_t k = 1; k < pieces; ++k) cuts.push_back(PieceOf(gcode.size(), pieces, k).first);
    return detail::ConvertGcodeCut(gcode, params, cuts);
}

namespace detail {
GcodeConversion ConvertGcodeCut(std::string_view gcode, const GcodeParams& params,
                                std::span<const std::size_t> cuts) {
    GcodeConversion result;
    if (const GcodeParamCheck check = CheckGcodeParams(params); check != GcodeParamCheck::Ok) {
        result.message = GcodeParamText(check);
        return result;
    }
    return ConvertCut(gcode, params, cuts);
}
}  // namespace detail

}  // namespace vektrum::inline core::iso
