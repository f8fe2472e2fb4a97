// Any bytes into the text reader: no crash, and a program text that is read has the
// standard header and block lines of exactly 70 characters.
#include "core/formats/program_text.h"
#include "core/formats/program_text_detail.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto r = vektrum::ReadProgramText(std::span(data, size));
    // The shortcut for lines in the program's own layout changes nothing.
    auto scanned = vektrum::detail::ReadProgramTextScanned(
        std::string_view(reinterpret_cast<const char*>(data), size));
    if (r.has_value() != scanned.has_value()) std::abort();
    if (!r) return 0;
    if (r->text != scanned->text || r->axes.a != scanned->axes.a || r->axes.b != scanned->axes.b) std::abort();
    const std::string& t = r->text;
    if (t.compare(0, vektrum::kHeaderLine.size(), vektrum::kHeaderLine) != 0) std::abort();
    if ((t.size() - vektrum::kHeaderLine.size()) % vektrum::kBlockLineLength != 0) std::abort();
    for (std::size_t p = vektrum::kHeaderLine.size(); p < t.size(); p += vektrum::kBlockLineLength) {
        if (t[p + 68] != '\r' || t[p + 69] != '\n') std::abort();
        if (t[p + 63] != vektrum::CheckDigit(std::string_view(t).substr(p, 63))) std::abort();
    }
    return 0;
}
