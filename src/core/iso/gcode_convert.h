// G-code as CAM programs write it (absolute or incremental millimetres or inches, arcs, rapid
// moves) converted into the motion records of the ISO import: one "G01" record per move with
// increments in machine units and a feed word, "G04" records for dwells. The import then
// runs on that text as on any ISO program.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vektrum::inline core::iso {

struct GcodeParams {
    double unitsPerMm = 100;  // machine units per millimetre (100: a unit is 0.01 mm)
    double rapidFeed = 2000;  // mm/min, the feed of G0 moves
    double chordTol = 0.01;   // mm, the largest distance of an arc's chords from the arc
};

// Bounds of the parameters, for the dialog and the command line.
inline constexpr double kMinUnitsPerMm = 0.001, kMaxUnitsPerMm = 10000;
inline constexpr double kMinRapidFeed = 1, kMaxRapidFeed = 100000;
inline constexpr double kMinChordTol = 0.0001, kMaxChordTol = 10;

enum class GcodeParamCheck { Ok, BadUnitsPerMm, BadRapidFeed, BadChordTol };
GcodeParamCheck CheckGcodeParams(const GcodeParams& p);
// "Неверно введено число единиц на миллиметр (0.001-10000)." and the like; empty for Ok.
std::string GcodeParamText(GcodeParamCheck c);

// A word kind the conversion skipped, listed once however often it came.
struct GcodeWarning {
    std::string word;       // "S", "M3", "G54", "M30", …
    std::string meaning;    // what it is: "обороты шпинделя"
    std::size_t firstLine;  // 1-based
    std::size_t lines;      // how many lines held it
};

// "S (обороты шпинделя) пропущено: строка 5" or "… пропущено: 12 строк, первая 5".
std::string GcodeWarningText(const GcodeWarning& w);

struct GcodeConversion {
    bool ok = false;
    std::string records;                 // on success: the ISO text, CR LF line ends
    std::vector<GcodeWarning> warnings;  // in the order of their first line
    std::size_t line = 0;                // when refused: the 1-based line that refused it (0: the parameters)
    std::string message;                 // when refused: "Строка 12: …" (UTF-8)
};

// Converts the G-code text as one pass front to back would. Parameters out of their bounds
// refuse the conversion with GcodeParamText's message and line 0 (callers check them first).
// The machine starts at the program's origin: the first move's increments are its absolute
// target. A large program is converted in pieces on several threads, with the same result.
GcodeConversion ConvertGcode(std::string_view gcode, const GcodeParams& params);

namespace detail {
// For tests: the conversion with the text cut at the first line start at or after each of
// `cuts` (ascending byte offsets), each piece converted on its own from the state its lines
// are likely to start in and again wherever that differs from the state the piece before it
// leaves. Gives what ConvertGcode gives.
GcodeConversion ConvertGcodeCut(std::string_view gcode, const GcodeParams& params,
                                std::span<const std::size_t> cuts);
// For tests: with false, lines of the common move shape go through the full reader and
// converter like any other (true again by default).
void SetGcodeMoveLines(bool on);
// For tests: with false, the short path compares lines with SSE2 also where the processor has
// AVX2 (true again by default).
void SetGcodeAvx2(bool on);
}  // namespace detail

}  // namespace vektrum::inline core::iso
