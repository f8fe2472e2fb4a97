// The three machine parameters of the ISO import, their checks and the values derived
// from them.
#pragma once

#include "core/iso/profiles.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vektrum::iso {

// A parameter text as a number: a leading decimal number in the C locale (blanks, sign,
// digits, fraction, exponent); any other text gives 0.
double ParseParamText(std::string_view text);

struct ImportParams {
    double a = 0;  // maximum machine frequency
    double t = 0;  // braking time in seconds
    double j = 0;  // maximum jump of the feed frequency

    double jp = 0;           // ((J x 0.6) x 0.01) x 100: a feed step is 10 x Jp
    std::uint32_t n = 0;     // ceil(A / J) - 1: steps from standstill to A
    std::uint32_t k = 0;     // ceil((T / N) x J): step i moves k x i units
    double stepTime = 0;     // K / J
    double brakeTime = 0;    // N x S

    StepParams Steps() const { return {jp, k}; }
};

enum class ParamCheck { Ok, BadFirst, BadSecond, BadThird };

// Checks A, T and J in this order and derives the rest. J equal to A (no step between
// standstill and A) is refused as an invalid third parameter.
ParamCheck MakeImportParams(double a, double t, double j, ImportParams& out);

// trunc(v) "." and the thousandths with leading zeros: 0.12 -> "0.120".
std::string FixedPoint3(double v);

// The two trace lines that open the planner's text: the real step time and the real braking
// time (Windows-1251, CR LF).
std::string ImportHeaderTrace(const ImportParams& p);

}  // namespace vektrum::iso
