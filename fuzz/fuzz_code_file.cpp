// Any bytes into the code file reader: no crash; block lines of 69 or 70 characters; the same
// result with wide compares and with plain ones.
#include <cstdlib>

#include "core/formats/code_file.h"
#include "core/formats/program_text_detail.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vektrum::detail::SetWideCompares(false);
    const auto plain = vektrum::ReadCodeFile(std::span(data, size));
    vektrum::detail::SetWideCompares(true);
    auto r = vektrum::ReadCodeFile(std::span(data, size));
    if (r.has_value() != plain.has_value()) std::abort();
    if (!r) return 0;
    if (r->text != plain->text || r->axes != plain->axes) std::abort();
    const std::string& t = r->text;
    if (t.compare(0, vektrum::kHeaderLine.size(), vektrum::kHeaderLine) != 0) std::abort();
    std::size_t p = vektrum::kHeaderLine.size();
    while (p < t.size()) {
        const std::size_t lf = t.find('\n', p);
        if (lf == std::string::npos) std::abort();
        const std::size_t len = lf + 1 - p;
        if (len != 70 && len != 69) std::abort();
        p = lf + 1;
    }
    return 0;
}
