// The program check: every problem of every block, where the DNC page stops at the first
// block that fails.
//
//   check-digit  the k digit is not the check digit of its line
//   sign         a sign character disagrees with its sign digit (the digit is what the code
//                file and the DNC code use)
//   product      a product above 2000 in the DNC code's check, the frame brought to four axes
//                as a closed axis question leaves it (A added to three axes, B removed from five)
//   frequency    a block that moves has the frequency value 00
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/formats/program_text.h"

namespace vektrum::inline core::inline document {

enum class ProblemKind { CheckDigit, Sign, Product, Frequency };

// "check-digit", "sign", "product", "frequency".
const char* ProblemKindName(ProblemKind kind);

// A problem keeps what its message says; the text is made when it is asked for, so that a
// program with a problem in every block is checked at the pace of the pass.
struct ProgramProblem {
    std::size_t block = 0;  // 1 for the first block
    ProblemKind kind = ProblemKind::CheckDigit;
    int axis = 0;             // sign, product: 0 X ... 4 B
    char found = ' ';         // check-digit: the k found; sign: the sign character
    char expected = ' ';      // check-digit: the check digit; sign: '+' or '-' by the sign digit
    std::uint32_t value = 0;  // product: the product

    std::string Message() const;  // UTF-8, Russian
};

// One pass over the text; problems in block order, and within a block in the order above.
std::vector<ProgramProblem> CheckProgram(std::string_view text, AxisSet axes);

}  // namespace vektrum::inline core::inline document
