// The feed word carried in a motion record's F field: a mode digit, an exponent digit and two
// significant digits.
#pragma once

#include "core/iso/records.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace vektrum::inline core::iso {

inline constexpr std::string_view kMsgInvalidFeed =
    "Программа обнаружила неверную запись скорости подачи.\r\nПреобразование прервано.";

// The feed value of a feed word; nullopt when the word is invalid (exponent digit other than
// 0, 3-7; exponent 0 with significant digits other than "00"; a negative significant part).
std::optional<std::uint32_t> DecodeFeedWord(std::string_view word);

// Mode digit "4": caps the feed of a neighbouring block at 2400 in the planner.
inline bool HasCapMode(const Field<4>& f) { return f.front() == '4'; }

// The feed word of a feed value below 100000: mode digit 0 and the three digits of c
// (300 + 10v, 400 + v, 500 + v/10, 600 + v/100 or 700 + v/1000). Larger values are written
// as 99999.
Field<4> EncodeFeedWord(std::uint32_t v);

}  // namespace vektrum::core::iso
