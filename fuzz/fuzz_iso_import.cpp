// The whole ISO import on arbitrary bytes. The first six bytes pick the three parameters
// within their bounds (J up to A) and the answer to the maximum-frequency question; the rest
// is the ISO program. No crash, no hang; the stages chained in memory give what they give
// chained through the text of their intermediate files (code, trace, failure, questions); a
// successful import gives a code file that is a lead byte and whole frames, and without the
// trace the program text that code file reads as.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/formats/code_file.h"
#include "core/iso/import_driver.h"
#include "core/iso/import_params.h"
#include "core/iso/iso_code_writer.h"
#include "core/iso/planner.h"
#include "core/iso/records.h"
#include "core/iso/splitter.h"
#include "tests/core/iso/import_through_text.h"

namespace {

using namespace vektrum::iso;
using vektrum::test::CountingAnswer;
using vektrum::test::ImportThroughText;

double Pick(const std::uint8_t* d, double lo, double hi) { return lo + (d[0] | d[1] << 8) / 65535.0 * (hi - lo); }

std::string Text(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6 || size > 16384) return 0;
    const double a = Pick(data, 0.17, 8333);
    const ImportParamTexts params{Text(a), Text(Pick(data + 2, 0.1, 4)), Text(Pick(data + 4, 0.17, a))};
    const std::string_view iso(reinterpret_cast<const char*>(data + 6), size - 6);
    const bool yes = (data[5] & 1) != 0;
    CountingAnswer answer(yes);
    const ImportResult r = ImportIsoText(iso, params, answer, {true});
    if (r.failure == ImportFailure::None || r.failure == ImportFailure::InvalidFeed ||
        r.failure == ImportFailure::Declined || r.failure == ImportFailure::FrequencyAbove20) {
        CountingAnswer oldAnswer(yes);
        const ImportResult old = ImportThroughText(iso, params, oldAnswer);
        if (old.failure != r.failure || old.codeFile != r.codeFile || old.trace != r.trace ||
            oldAnswer.asked != answer.asked)
            std::abort();
    }
    // Without the trace, and with the program text formed from the frames as they are made: the
    // same outcome, and the text the code file reads as.
    CountingAnswer quietAnswer(yes);
    ImportOptions quiet;
    quiet.output = ImportOutput::ProgramText;
    const ImportResult q = ImportIsoText(iso, params, quietAnswer, quiet);
    if (q.failure != r.failure || quietAnswer.asked != answer.asked || !q.codeFile.empty()) std::abort();
    if (r.ok() && q.programText != std::string(vektrum::kHeaderLine) +
                                       vektrum::ReadIsoCodeFile(std::string_view(r.codeFile)).lines)
        std::abort();
    if (r.ok()) {
        if (r.codeFile.empty() || r.codeFile[0] != '\x10' || (r.codeFile.size() - 1) % 24 != 0) std::abort();
        (void)vektrum::ReadIsoCodeFile(std::string_view(r.codeFile));
    } else if (r.message.empty() && r.failure != ImportFailure::Declined) {
        std::abort();
    }
    return 0;
}
