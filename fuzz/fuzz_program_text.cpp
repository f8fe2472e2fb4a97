// Any bytes into the text reader: no crash, and a program text that is read has the
// standard header and block lines of exactly 70 characters. The shortcut for lines in the
// program's layout, with wide compares and with plain ones, gives what the scan gives.
#include "core/formats/program_text.h"
#include "core/formats/program_text_detail.h"

#include <cstdlib>

namespace {

bool Same(const std::optional<vektrum::ProgramText>& a, const std::optional<vektrum::ProgramText>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->text == b->text && a->axes.a == b->axes.a && a->axes.b == b->axes.b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    vektrum::detail::SetWideCompares(true);
    auto r = vektrum::ReadProgramText(std::span(data, size));
    vektrum::detail::SetWideCompares(false);
    const auto plain = vektrum::ReadProgramText(bytes);
    vektrum::detail::SetWideCompares(true);
    const auto scanned = vektrum::detail::ReadProgramTextScanned(bytes);
    if (!Same(r, scanned) || !Same(plain, scanned)) std::abort();
    if (!r) return 0;
    const std::string& t = r->text;
    if (t.compare(0, vektrum::kHeaderLine.size(), vektrum::kHeaderLine) != 0) std::abort();
    if ((t.size() - vektrum::kHeaderLine.size()) % vektrum::kBlockLineLength != 0) std::abort();
    for (std::size_t p = vektrum::kHeaderLine.size(); p < t.size(); p += vektrum::kBlockLineLength) {
        if (t[p + 68] != '\r' || t[p + 69] != '\n') std::abort();
        if (t[p + 63] != vektrum::CheckDigit(std::string_view(t).substr(p, 63))) std::abort();
    }
    return 0;
}
