// Arbitrary text and axis choices into both listings. The first byte picks the axis set, the
// remembered axis choice and the answer to the axis question; the rest is the program text.
// Besides memory safety it holds the listings to their own rules: the whole text is the
// concatenation of the lines, the widest line is the widest of them, line lengths are what the
// formats give, the code listing's cells are the bytes the code file writer writes, the DNC code has p + 1
// records per converted block and keeps the records before a failing block, and the code cut into pieces is
// the code made block by block through the frame functions. The program text's own line index follows the
// same rules.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/formats/code_file.h"
#include "core/formats/text_lines.h"
#include "core/listings/dnc_code.h"
#include "core/listings/hex_listing.h"

using namespace vektrum;

namespace {

struct Answer final : AxisQuestion {
    std::optional<Axis> answer;
    int asked = 0;
    std::optional<Axis> AskAdd() override { return ++asked, answer; }
    std::optional<Axis> AskRemove() override { return ++asked, answer; }
};

void Check(bool ok) {
    if (!ok) std::abort();
}

// The lines of any source: in order they make the whole text, and the widest line (line end
// not counted) is the widest of them.
void CheckSource(const LineSource& l) {
    std::string all;
    std::size_t widest = 0;
    for (std::size_t i = 0; i < l.lineCount(); ++i) {
        const std::string line = l.line(i);
        widest = std::max(widest, WithoutLineEnd(line).size());
        all += line;
    }
    Check(l.text() == all);
    Check(l.widestLine() == widest);
    Check(l.line(l.lineCount()).empty());
}

// A listing's lines all end with CR LF.
void CheckLines(const LineSource& l) {
    CheckSource(l);
    std::string line;
    for (std::size_t i = 0; i < l.lineCount(); ++i) {
        line.clear();
        const std::size_t n = l.AppendLine(i, line);
        Check(n == line.size() && n >= 2 && line[n - 2] == '\r' && line[n - 1] == '\n');
    }
}

// The bytes a code listing shows, read back from its cells: the lead line's "10", then the
// cells after each block line's number and offset.
std::string CellBytes(const LineSource& l) {
    std::string bytes;
    for (std::size_t i = 0; i < l.lineCount(); ++i) {
        const std::string line = l.line(i);
        std::size_t field = 0;
        for (std::size_t p = 0; p < line.size();) {
            p = line.find_first_not_of(" \r\n", p);
            if (p == std::string::npos) break;
            const std::size_t q = std::min(line.find_first_of(" \r\n", p), line.size());
            if (field++ >= 1 && q - p == 2)
                bytes += static_cast<char>(std::strtol(line.substr(p, 2).c_str(), nullptr, 16));
            p = q;
        }
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t sel = data[0];
    const AxisSet axes = static_cast<AxisSet>(3 + sel % 3);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const TextLines lines(text);
    CheckSource(lines);
    Check(lines.lineCount() == 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));

    const HexListing hex(text, axes);
    CheckLines(hex);
    Check(CellBytes(hex) == WriteCodeFile(text, axes));
    for (std::size_t i = 1; i < hex.lineCount(); ++i) Check(hex.line(i).size() >= kHexBlockLineWidth + 2);

    // Remembered choices: none, or any stored byte (only valid ones are kept).
    const AxisChoice remembered =
        (sel & 0x80) ? AxisChoice::FromValue(static_cast<std::uint8_t>(sel * 7)) : AxisChoice();
    Answer q;
    const unsigned a = (sel >> 2) % 7;  // 0 closed, 1..5 an axis, 6 out of range
    if (a != 0) q.answer = static_cast<Axis>(a);
    const DncCode dnc = BuildDncCode(text, axes, remembered, &q);
    CheckLines(dnc);
    const DncRecords records = dnc.Records();
    Check(records.size() == dnc.recordCount() * kDncRecordSize);
    for (std::size_t i = 0; i < dnc.lineCount(); ++i) Check(dnc.line(i).size() == kDncLineLength);
    if (text.empty()) {
        Check(dnc.status == DncStatus::Unchanged && records.empty() && q.asked == 0);
        return 0;
    }
    Check(dnc.choice.axisCount() == static_cast<int>(axes));
    Check(q.asked ==
          ((remembered.asked() && remembered.axisCount() == static_cast<int>(axes)) || axes == AxisSet::Four
               ? 0
               : 1));
    const BlockLayout layout = LayoutOf(text);
    std::size_t expected = 0;
    for (std::size_t i = 0; i < layout.count; ++i) {
        if (dnc.failure && i + 1 == dnc.failure->block) break;
        const std::size_t at = layout.BlockStart(i) + col::kP;
        expected += 1 + (at < text.size() ? static_cast<std::uint8_t>(text[at] - '0') : 0u);
    }
    Check(dnc.recordCount() == expected);
    Check(dnc.failure.has_value() == (dnc.status == DncStatus::ProductLimit));
    if (dnc.failure) Check(dnc.failure->block >= 1 && dnc.failure->block <= layout.count);
    // Block by block through the frame functions, and in three pieces: the same code.
    std::vector<std::uint8_t> frames;
    std::optional<std::size_t> failed;
    std::uint8_t frame[kMaxFrameLength], frame4[24];
    for (std::size_t i = 0; i < layout.count && !failed; ++i) {
        FormFrame(text, layout.BlockStart(i), axes, frame);
        ToFourAxisFrame(frame, axes, dnc.choice, frame4);
        if (!AppendDncRecords(frame4, i + 1, i + 1 == layout.count, frames)) failed = i + 1;
    }
    Check(std::equal(records.begin(), records.end(), frames.begin(), frames.end()));
    Check(failed == (dnc.failure ? std::optional(dnc.failure->block) : std::nullopt));
    const DncCode pieces = BuildDncCodeInPieces(text, axes, dnc.choice, nullptr, 3);
    Check(pieces.RecordsInPieces(3) == records && pieces.status == dnc.status);
    Check(pieces.failure.has_value() == dnc.failure.has_value());
    Check(pieces.lineCount() == dnc.lineCount() && pieces.TextInPieces(3) == dnc.text());
    // Every record on its own is the record in the whole code; only the last record of a
    // complete code carries the end flag.
    for (std::size_t i = 0; i < dnc.recordCount(); ++i) {
        const auto rec = dnc.record(i);
        Check(std::equal(rec.begin(), rec.end(),
                         records.begin() + static_cast<std::ptrdiff_t>(i * kDncRecordSize)));
        const bool last = !dnc.failure && i + 1 == dnc.recordCount();
        Check(((rec[13] & 0x20) != 0) == last);
        Check((rec[13] & 0x10) == 0);
    }
    return 0;
}
