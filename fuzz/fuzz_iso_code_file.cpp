// Any bytes into the reading of the ISO import's code file: no crash; lines only when the
// file passed its test.
#include "core/formats/code_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto r = vektrum::ReadIsoCodeFile(std::span(data, size));
    if (!r.passed && !r.lines.empty()) std::abort();
    if (r.passed && size <= 24) std::abort();
    return 0;
}
