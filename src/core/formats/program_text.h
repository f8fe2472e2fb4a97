// Program text: the header line, the fixed-column block lines and the text reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vektrum::inline core::inline formats {

// The three axis sets a program can have. B never comes without A.
enum class AxisSet { Three = 3, Four = 4, Five = 5 };

constexpr bool HasA(AxisSet s) { return s != AxisSet::Three; }
constexpr bool HasB(AxisSet s) { return s == AxisSet::Five; }
// The axis set held by the panel's check boxes A and B (B counts only together with A).
constexpr AxisSet AxisSetFrom(bool a, bool b) {
    return !a ? AxisSet::Three : (b ? AxisSet::Five : AxisSet::Four);
}

inline constexpr std::string_view kHeaderLine =
    "          X       Y       Z       A       B    +/-    f    p   k\r\n";
inline constexpr std::string_view kDefaultBlockLine =
    "1       +0000   +0000   +0000   +0000   +0000   00   000   0   0   K";
inline constexpr std::string_view kLineTemplate =
    "                                                                    \r\n";
inline constexpr std::size_t kBlockLineLength = 70;  // 68 visible characters + CR LF

// Column positions of a block line, counted from 0.
namespace col {
inline constexpr std::size_t kNumber = 0, kNumberWidth = 8;
inline constexpr std::size_t kX = 8, kY = 16, kZ = 24, kA = 32, kB = 40;  // sign; 4 digits follow
inline constexpr std::size_t kSign1 = 48, kSign2 = 49;
inline constexpr std::size_t kF = 53, kP = 59, kK = 63, kEnd = 67;
}  // namespace col

// Writes the block number into the 8 columns at dst: decimal, left-aligned, blank-padded.
// Numbers above 99,999,999 keep their last eight digits.
void WriteBlockNumber(char* dst, std::size_t number);

// Check digit of a block line: (10 - S mod 10) mod 10, S the sum of the digit characters in
// columns 8..62. Works on a shorter line (missing columns count nothing). Returns '0'..'9'.
char CheckDigit(std::string_view blockLine);

// Which axis sets the text reader met while reading blocks.
struct AxisReport {
    bool a = false;  // some block had four or five axes
    bool b = false;  // some block had five axes
};

struct ProgramText {
    std::string text;  // header line + block lines, Windows-1251, CR LF
    AxisReport axes;
};

// Reads a text file (digit text or signed text) into a program text; nullopt when the
// bytes are not a program text.
std::optional<ProgramText> ReadProgramText(std::span<const std::uint8_t> data);
std::optional<ProgramText> ReadProgramText(std::string_view data);

}  // namespace vektrum::core::formats
