/*
 * Turns the import's three parameter texts into numbers, checks them in order, and derives the
 * step count, step length and times that the planner uses. It also formats the two trace lines
 * that open the planner's text. The text goes through ParseParamText, then MakeImportParams fills
 * ImportParams, which ImportHeaderTrace reads.
 */
#include "core/iso/import_params.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/formats/cp1251.h"

namespace vektrum::iso {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// ceil as the import takes it: trunc(x), plus 1 when that differs from x.
double CeilUp(double x) {
    // Like ceil for positive x (2.5 gives 3, 3 stays 3), but -0.5 gives 1.
    const double t = std::trunc(x);
    return t != x ? t + 1 : t;
}

std::uint32_t ToCount(double x) {
    // Zero, negative and NaN give 0; values from 4294967295 up are clamped to it; anything else is
    // truncated.
    if (!(x > 0)) return 0;
    if (x >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(x);
}

}  // namespace

std::string ImportHeaderTrace(const ImportParams& p) {
    static const std::string step =
        Utf8ToCp1251("Input: Реальное значение времени отработки одной ступени разгона/торможения: ");
    static const std::string brake = Utf8ToCp1251("\r\nInput: Реальное значение времени торможения: ");
    return step + FixedPoint3(p.stepTime) + brake + FixedPoint3(p.brakeTime) + "\r\n";
}

double ParseParamText(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    bool negative = false;
    // Only the sign's meaning is kept: from_chars starts after it, since it does not accept a
    // leading '+'.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const std::size_t start = i;
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    // A lone sign or "." reads as 0.
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t e = i + 1;
        if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
        // An exponent counts only with a digit after it, so "5e" reads as 5.
        if (e < s.size() && IsDigit(s[e])) {
            while (e < s.size() && IsDigit(s[e])) ++e;
            i = e;
        }
    }
    double v = 0;
    const auto r = std::from_chars(s.data() + start, s.data() + i, v, std::chars_format::general);
    if (r.ec != std::errc()) return 0;  // out of range: not a usable number
    return negative ? -v : v;
}

ParamCheck MakeImportParams(double a, double t, double j, ImportParams& p) {
    if (!(a >= 0.17 && a <= 8333)) return ParamCheck::BadFirst;
    if (!(t >= 0.1 && t <= 4)) return ParamCheck::BadSecond;
    if (!(j >= 0.17 && j <= 8333 && j <= a)) return ParamCheck::BadThird;
    p.a = a;
    p.t = t;
    p.j = j;
    p.jp = ((j * 0.6) * 0.01) * 100;
    // A=100, J=30, T=1.5: 100/30 rounds up to 4, so n=3; 1.5/3 x 30 = 15 gives k=15, a step time
    // of 0.5 and a braking time of 1.5.
    p.n = ToCount(CeilUp(a / j) - 1);
    if (p.n == 0) return ParamCheck::BadThird;  // J equal to A: no steps, K would divide by 0
    p.k = ToCount(CeilUp((t / p.n) * j));
    p.stepTime = p.k / j;
    p.brakeTime = p.n * p.stepTime;
    return ParamCheck::Ok;
}

std::string FixedPoint3(double v) {
    const double whole = std::trunc(v);
    // The thousandths are truncated, not rounded: 1.5 gives "1.500".
    const auto frac = static_cast<long long>(std::trunc((v - whole) * 1000));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld.%03lld", static_cast<long long>(whole), frac);
    return buf;
}

}  // namespace vektrum::iso
