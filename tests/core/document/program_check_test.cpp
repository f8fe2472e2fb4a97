/*
 * Tests CheckProgram, which examines every block line of a program text for the given axis set and
 * returns ProgramProblems in block order. Each problem carries its 1-based block number, its kind
 * and a message. Programs are built with MoveProgram, whose lines are consistent, and then single
 * columns are damaged with With to provoke each kind of problem.
 */
#include "core/document/program_check.h"

#include <gtest/gtest.h>

#include "block_lines.h"

using namespace vektrum;
using test::Move;
using test::MoveProgram;

namespace {

// Sets column `column` of block `block` (1-based) to `c`.
std::string With(std::string text, std::size_t block, std::size_t column, char c) {
    // Assumes every block before the target is a full block line, so the column sits at the header
    // size plus (block - 1) line lengths.
    text.replace(kHeaderLine.size() + (block - 1) * kBlockLineLength + column, 1, 1, c);
    return text;
}

// Joins the problems as "block:kind" in order, for example "2:check-digit 3:sign".
std::string Kinds(const std::vector<ProgramProblem>& problems) {
    std::string s;
    for (const ProgramProblem& p : problems) {
        if (!s.empty()) s += ' ';
        s += std::to_string(p.block);
        s += ':';
        s += ProblemKindName(p.kind);
    }
    return s;
}

// The product is a coordinate times the last two f digits and may reach 2000: Y 100 with f 021
// gives 2100 and fails, while f 020 gives 2000 and passes. A block without motion may have f 000,
// but a moving block with frequency 00 is a problem. Within one block the kinds come out in the
// order check-digit, sign, product.
TEST(ProgramCheck, FindsEveryProblemOfEveryBlock) {
    const std::string sound3 =
        MoveProgram({{{100, -20, 5}, "415"}, {{0, 0, 0}, "000"}, {{-9999}, "802"}}, AxisSet::Three);
    const struct {
        const char* name;
        AxisSet axes;
        std::string text;
        const char* kinds;
        const char* inMessage;
    } rows[] = {
        {"sound_program_with_a_still_block_at_f_zero", AxisSet::Three, sound3, "", ""},
        {"wrong_check_digit", AxisSet::Three, With(sound3, 2, col::kK, '7'), "2:check-digit",
         "«7», должна быть «0»"},
        {"sign_character_against_digit", AxisSet::Three, With(sound3, 1, col::kY, '+'), "1:sign", "Y «+»"},
        {"sign_character_against_digit_on_a", AxisSet::Four,
         With(MoveProgram({{{1, 1, 1, 1}}}, AxisSet::Four), 1, col::kA, '-'), "1:sign", "A «-»"},
        {"product_2100_above_limit", AxisSet::Three, MoveProgram({{{0, 100}, "021"}}, AxisSet::Three),
         "1:product", "координаты Y и частоты отработки 2100"},
        {"product_2000_passes", AxisSet::Three, MoveProgram({{{0, 100}, "020"}}, AxisSet::Three), "", ""},
        // Three axes: A is added as a zero axis, Z stays Z.
        {"three_axes_a_added", AxisSet::Three, MoveProgram({{{0, 0, 9999}, "099"}}, AxisSet::Three),
         "1:product", "координаты Z"},
        // Five axes: B is removed, so its product does not count; A's does.
        {"five_axes_b_removed", AxisSet::Five, MoveProgram({{{0, 0, 0, 0, 9999}, "099"}}, AxisSet::Five), "",
         ""},
        {"five_axes_a_kept", AxisSet::Five, MoveProgram({{{0, 0, 0, 9999, 0}, "099"}}, AxisSet::Five),
         "1:product", "координаты A"},
        {"frequency_00_on_a_move", AxisSet::Four, MoveProgram({{{0, 0, 0, 3}, "400"}}, AxisSet::Four),
         "1:frequency", "00"},
        {"several_in_order", AxisSet::Three,
         With(With(MoveProgram({{{1}}, {{5}, "000"}, {{0, 100}, "030"}}, AxisSet::Three), 3, col::kK, '1'), 3,
              col::kX, '-'),
         "2:frequency 3:check-digit 3:sign 3:product", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const auto problems = CheckProgram(r.text, r.axes);
        EXPECT_EQ(Kinds(problems), r.kinds);
        // Only the first problem's message is searched for the fragment.
        if (*r.inMessage) {
            ASSERT_FALSE(problems.empty());
            EXPECT_NE(problems.front().Message().find(r.inMessage), std::string::npos)
                << problems.front().Message();
        }
    }
}

}  // namespace
