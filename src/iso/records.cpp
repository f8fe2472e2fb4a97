/*
 * Reads and writes the text records of an ISO program. ReadRecords splits the data at LF and skips
 * trace lines. From every other line it takes the G word, the three axis words and the F word into
 * fixed-width fields. WriteRecord puts the fields back behind their letters, and the helpers parse
 * coordinates, rebuild them and print numbers and traces.
 */
#include "iso/records.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace vektrum::iso {
namespace {

// One line longer than this makes the whole read fail.
constexpr std::size_t kMaxLine = 999;

// The text after the first `letter` of the line, at most `n` characters; nullopt when the
// line has no such letter.
std::optional<std::string_view> WordAfter(std::string_view line, char letter, std::size_t n) {
    const void* hit = std::memchr(line.data(), letter, line.size());
    if (!hit) return std::nullopt;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - line.data()) + 1;
    return line.substr(at, n);
}

bool IsTraceLine(std::string_view line) {
    return line.find("Input") != std::string_view::npos || line.find("Output") != std::string_view::npos;
}

}  // namespace

std::optional<RecordList> ReadRecords(std::string_view data) {
    RecordList list;
    // count is the number of LF bytes, so the data holds count + 1 lines; trace lines lower it.
    list.count = static_cast<std::size_t>(std::count(data.begin(), data.end(), '\n'));
    list.records.reserve(list.count + 1);
    std::size_t pos = 0;
    for (;;) {
        const std::size_t lf = data.find('\n', pos);
        const bool terminated = lf != std::string_view::npos;
        std::string_view line = data.substr(pos, (terminated ? lf : data.size()) - pos);
        if (line.size() > kMaxLine) return std::nullopt;
        // The line is a C string: a NUL byte ends it.
        if (const void* nul = std::memchr(line.data(), '\0', line.size()))
            line = line.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - line.data()));
        if (IsTraceLine(line)) {
            // Only counted lines lower the count: an unterminated trace line was never counted.
            if (terminated) --list.count;
        } else {
            Record r;
            // A line without G repeats the previous record's G, and a first such line leaves it
            // empty.
            if (auto g = WordAfter(line, 'G', 2)) r.g.assign(*g);
            else if (!list.records.empty()) r.g = list.records.back().g;
            for (int a = 0; a < 3; ++a)
                if (auto w = WordAfter(line, kAxisLetters[a], 7)) r.xyz[a].assign(*w);
            if (auto w = WordAfter(line, 'F', 4)) r.f.assign(*w);
            list.records.push_back(r);
        }
        if (!terminated) break;
        pos = lf + 1;
    }
    // Only an unterminated trace line at the end leaves the list short; for example,
    // "G01X1\nInput" has count 1 but one record, so an empty record is added.
    if (list.records.size() < list.count + 1) list.records.emplace_back();
    return list;
}

void WriteRecord(const Record& r, std::string& out) {
    if (!r.g.empty()) out.append(1, 'G').append(r.g.view());
    for (int a = 0; a < 3; ++a)
        if (!r.xyz[a].empty()) out.append(1, kAxisLetters[a]).append(r.xyz[a].view());
    if (!r.f.empty()) out.append(1, 'F').append(r.f.view());
    // Every record ends with CRLF, even when all its fields are empty.
    out.append("\r\n");
}

std::int32_t CoordValue(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    std::int32_t v = 0;  // at most 7 characters: no overflow
    // Digits stop at the first non-digit, so "+12.5" gives 12 and an all-blank field gives 0.
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) v = v * 10 + (t[i] - '0');
    return negative ? -v : v;
}

// An empty source stays empty. Otherwise the result is a sign and six zero-padded digits; for
// example, a negative source with magnitude 250 gives "-000250".
Field<7> MakeCoord(const Field<7>& source, std::uint32_t magnitude) {
    Field<7> f;
    if (source.empty()) return f;
    char buf[8] = {'+', '0', '0', '0', '0', '0', '0', '\0'};
    // Above 999999, all seven places hold digits and no sign, capped at 9999999; for example,
    // 1234567 gives "1234567".
    if (magnitude > 999999) {
        // Only a positive source can be this long (a sign leaves six digits).
        magnitude = std::min<std::uint32_t>(magnitude, 9999999);
        for (int i = 6; i >= 0; --i, magnitude /= 10) buf[i] = static_cast<char>('0' + magnitude % 10);
        f.assign(std::string_view(buf, 7));
        return f;
    }
    buf[0] = IsNegative(source) ? '-' : '+';
    for (int i = 6; i >= 1; --i, magnitude /= 10) buf[i] = static_cast<char>('0' + magnitude % 10);
    f.assign(std::string_view(buf, 7));
    return f;
}

void AppendNumber(std::string& out, std::int64_t v) {
    char buf[24];
    // 24 bytes hold any 64-bit value with its sign.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// The trace carries "Input", so ReadRecords skips such a line when it reads the text back.
void AppendInputTrace(const Record& s, std::string& out) {
    out.append("Input: X=").append(s.xyz[0].view());
    out.append("  Y=").append(s.xyz[1].view());
    out.append("  Z=").append(s.xyz[2].view()).append("\r\n");
}

}  // namespace vektrum::iso
