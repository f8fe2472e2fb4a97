#include "core/formats/line_sink.h"

#include <gtest/gtest.h>

#include <string>

#include "core/formats/program_text.h"

namespace {

using namespace vektrum;

// Block numbers counted up one by one: the same columns as each number written anew, across
// carries of one digit, of several, and into one more digit than the columns hold.
TEST(BlockNumbers, CountLikeTheNumbersWrittenAnew) {
    struct Row {
        const char* name;
        std::size_t first;
    } rows[] = {
        {"from_one", 1},
        {"one_digit_carry", 7},
        {"two_nines", 95},
        {"inner_carry", 1289},
        {"across_a_thousand", 989},
        {"across_a_million", 999990},
        {"many_nines_to_a_new_digit", 9999990},
        {"past_the_columns", 99999990},
        {"past_eight_digits", 123456780},
    };
    for (const Row& row : rows) {
        detail::BlockNumbers counted(row.first);
        for (std::size_t n = row.first; n < row.first + 120; ++n, counted.Next()) {
            char written[col::kNumberWidth];
            WriteBlockNumber(written, n);
            ASSERT_EQ(std::string(counted.Text(), col::kNumberWidth), std::string(written, col::kNumberWidth))
                << row.name << " " << n;
        }
    }
}

}  // namespace
