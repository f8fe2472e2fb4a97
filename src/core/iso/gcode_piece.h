// One piece of a G-code program, a run of whole lines, converted on its own from the modal
// state its first line starts in: what the conversion of a line depends on, and what converting
// a piece gives. The conversion cuts large programs into such pieces and joins what they give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/iso/gcode_convert.h"

namespace vektrum::inline core::iso {

// The four characters of a feed word in one number, as they lie in memory.
using GcodeFeedWord = std::uint32_t;

// Everything the conversion of a line depends on besides the line itself and the parameters.
// The last rounded target is not among it: it is always the last target rounded.
struct GcodeModalState {
    bool inches = false;
    bool incremental = false;
    int plane = 17;
    int motion = -1;
    double feed = 0;  // mm/min; 0 until an F word
    bool moved = false;
    int end = 0;                      // 2 or 30 once M2 or M30 has ended the program
    std::int64_t pos[3] = {0, 0, 0};  // ticks: the last target as written

    bool operator==(const GcodeModalState&) const = default;
};

// A fixed room a piece writes its first records into, on memory the conversion chose for
// them; records that do not fit in it go on in the piece's `records`.
struct GcodeRecordRoom {
    char* data = nullptr;
    std::size_t size = 0;
};

// A contiguous run of whole lines converted on its own, from a given state, and what came of it.
// Line numbers in it count from the piece's first line.
struct GcodePiece {
    std::string_view text;
    GcodeModalState start;
    bool stateOnly = false;  // only the state it leaves is wanted: no records are written
    GcodeModalState state;   // as the piece leaves it
    // Its records: with a room, the room's first `roomUsed` bytes and then these.
    std::string records;
    GcodeRecordRoom* room = nullptr;
    std::size_t roomUsed = 0;
    std::vector<GcodeWarning> warnings;
    std::size_t lines = 0;
    bool refused = false;
    std::size_t refusedLine = 0;
    std::string refusal;  // what refused it, without the line
    // The first move record's feed word and where its "F" stands in the piece's records (every
    // piece writes it; joined after a piece ending on the same word, it goes), and the last one's.
    std::size_t firstFeedAt = std::string::npos;
    GcodeFeedWord firstFeed = 0, lastFeed = 0;
};

// Converts the piece's lines from its start state, as one pass over the whole program converts
// them from that state: its records, warnings and refusal, its count of lines, its end state.
void ConvertGcodePiece(const GcodeParams& params, GcodePiece& piece);

}  // namespace vektrum::inline core::iso
