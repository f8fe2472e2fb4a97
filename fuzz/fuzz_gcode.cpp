// Any bytes as G-code. The first byte picks the units per mm and the chord tolerance (low four
// bits) and where the program is cut into pieces (high four bits); the rest is the program. No
// crash, no hang; a conversion gives records that the import's reader takes line for line, each
// a move of at most 999999 units per axis with a valid feed word or a dwell; a refusal names a
// line of the program and gives no records. The program converted in pieces gives the same,
// and so do the full reader alone and the short path without AVX2; every line the one-scan
// reader takes holds the words the full reader finds in it, and every line read from the shape
// of the one before it holds what the one-scan reader finds in it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/iso/feed_word.h"
#include "core/iso/gcode_convert.h"
#include "core/iso/gcode_move_line.h"
#include "core/iso/gcode_move_shape.h"
#include "core/iso/gcode_reader.h"
#include "core/iso/records.h"

namespace {

using namespace vektrum::iso;

void CheckRecords(const std::string& records) {
    const auto list = ReadRecords(records);
    if (!list) std::abort();
    if (list->count != static_cast<std::size_t>(std::count(records.begin(), records.end(), '\n')))
        std::abort();
    bool feedSeen = false;
    for (std::size_t i = 0; i < list->count; ++i) {
        const Record& r = list->records[i];
        if (r.IsDwell()) {
            if (r.xyz[0].size() != 7 || r.xyz[0].front() != '+' || CoordValue(r.xyz[0]) <= 0) std::abort();
            continue;
        }
        if (!(r.g == "01")) std::abort();
        bool moves = false;
        for (const auto& f : r.xyz) {
            if (f.empty()) continue;
            if (f.size() != 7 || (f.front() != '+' && f.front() != '-')) std::abort();
            const std::uint32_t v = AbsCoord(f);
            if (v == 0 || v > 999999) std::abort();
            moves = true;
        }
        if (!moves) std::abort();
        if (!r.f.empty()) {
            const auto v = DecodeFeedWord(r.f.view());
            if (!v || *v == 0) std::abort();
            feedSeen = true;
        }
        if (!feedSeen) std::abort();  // the first move carries its feed
    }
}

void CheckSame(const GcodeConversion& a, const GcodeConversion& b) {
    if (a.ok != b.ok || a.line != b.line || a.message != b.message || a.records != b.records ||
        a.warnings.size() != b.warnings.size())
        std::abort();
    for (std::size_t i = 0; i < a.warnings.size(); ++i) {
        const GcodeWarning &x = a.warnings[i], &y = b.warnings[i];
        if (x.word != y.word || x.meaning != y.meaning || x.firstLine != y.firstLine || x.lines != y.lines)
            std::abort();
    }
}

bool SameNumber(const GcodeNumber& a, const GcodeNumber& b) {
    return a.mantissa == b.mantissa && a.decimals == b.decimals;
}

bool SameMoveLine(const GcodeMoveLine& a, const GcodeMoveLine& b) {
    if (a.motion != b.motion || a.axes != b.axes || a.hasFeed != b.hasFeed) return false;
    for (int k = 0; k < 3; ++k)
        if ((a.axes & (1u << k)) && !SameNumber(a.axis[k], b.axis[k])) return false;
    return !a.hasFeed || SameNumber(a.feed, b.feed);
}

// Each line the one-scan reader takes: the full reader reads it without fault and finds the
// same words (G0/G1 as its motion) in the same order. Each line read from the shape of the
// last line the one-scan reader took: that reader takes it too and finds the same.
void CheckMoveLines(std::string_view text) {
    std::string padded(text);
    padded.append(kGcodeMoveLineReach, '\0');
    std::size_t start = 0;
    GcodeMoveLine move;
    GcodeLine full;
    GcodeMoveShape shape;
    while (start < text.size()) {
        const std::size_t lf = std::min(text.find('\n', start), text.size());
        const char* next = ReadGcodeMoveLine(padded.data() + start, move);
        GcodeMoveLine fromShape, fromShapePlain;
        const char* shapeNext = shape.Read(padded.data() + start, fromShape);
        if (shape.Read<true>(padded.data() + start, fromShapePlain) != shapeNext) std::abort();
        if (shapeNext &&
            (shapeNext != next || !SameMoveLine(fromShape, move) || !SameMoveLine(fromShapePlain, move)))
            std::abort();
        if (next) {
            shape.Learn(padded.data() + start, next, move);
            if (lf == text.size() || next != padded.data() + lf + 1) std::abort();
            std::size_t at = 0;
            if (ReadGcodeLine(std::string_view(padded).substr(start, lf - start), full, at) !=
                GcodeSyntax::Ok)
                std::abort();
            std::size_t k = 0;
            if (move.motion >= 0) {
                if (k == full.count || full.words[k].letter != 'G' ||
                    full.words[k].value.CodeTenths() != 10 * move.motion)
                    std::abort();
                ++k;
            }
            for (int a = 0; a < 3; ++a) {
                if (!(move.axes & (1u << a))) continue;
                if (k == full.count || full.words[k].letter != "XYZ"[a] ||
                    !SameNumber(full.words[k].value, move.axis[a]))
                    std::abort();
                ++k;
            }
            if (move.hasFeed) {
                if (k == full.count || full.words[k].letter != 'F' ||
                    !SameNumber(full.words[k].value, move.feed))
                    std::abort();
                ++k;
            }
            if (k != full.count) std::abort();
        }
        start = lf + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 4096) return 0;
    static constexpr double kUnits[] = {1, 10, 100, 25.4};
    static constexpr double kTol[] = {0.01, 0.05, 0.5, 2};
    const GcodeParams params{kUnits[data[0] & 3], 1000, kTol[(data[0] >> 2) & 3]};
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const GcodeConversion c = ConvertGcode(text, params);
    const std::size_t first = text.size() * (data[0] >> 4) / 16;
    const std::size_t cuts[] = {first, first + (text.size() - first) / 2};
    CheckSame(detail::ConvertGcodeCut(text, params, cuts), c);
    detail::SetGcodeMoveLines(false);
    CheckSame(ConvertGcode(text, params), c);
    detail::SetGcodeMoveLines(true);
    detail::SetGcodeAvx2(false);
    CheckSame(ConvertGcode(text, params), c);
    detail::SetGcodeAvx2(true);
    CheckMoveLines(text);
    if (c.ok) {
        CheckRecords(c.records);
        for (const GcodeWarning& w : c.warnings)
            if (w.word.empty() || w.firstLine == 0 || w.lines == 0) std::abort();
    } else {
        const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        if (!c.records.empty() || c.line == 0 || c.line > lines || c.message.rfind("Строка ", 0) != 0)
            std::abort();
    }
    return 0;
}
