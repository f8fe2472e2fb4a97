// The ISO import's stages chained through the text of their intermediate files, each read back
// whole: the reference the in-memory import is held against (tests and fuzzing).
#pragma once

#include <string>
#include <string_view>

#include "core/iso/import_driver.h"
#include "core/iso/import_params.h"
#include "core/iso/iso_code_writer.h"
#include "core/iso/planner.h"
#include "core/iso/records.h"
#include "core/iso/splitter.h"

namespace vektrum::test {

using namespace vektrum::iso;

// A fixed answer that counts how often it was asked.
class CountingAnswer final : public ImportQuestions {
public:
    explicit CountingAnswer(bool yes) : yes_(yes) {}
    bool ContinueAboveMaxFrequency(std::string_view) override {
        ++asked;
        return yes_;
    }
    int asked = 0;

private:
    bool yes_;
};

inline ImportResult ImportThroughText(std::string_view iso, const ImportParamTexts& params,
                                      ImportQuestions& questions) {
    ImportResult r;
    const auto program = ReadRecords(iso);
    ImportParams p;
    if (!program || MakeImportParams(ParseParamText(params.maxFrequency), ParseParamText(params.brakeTime),
                                     ParseParamText(params.maxJump), p) != ParamCheck::Ok) {
        r.failure = ImportFailure::NotIsoProgram;  // not what this comparison is about
        return r;
    }
    std::string first = ImportHeaderTrace(p);
    if (!PlanBlocks(*program, p.Steps(), first)) {
        r.failure = ImportFailure::InvalidFeed;
        r.trace = first;
        return r;
    }
    std::string second;
    SplitMoves(*ReadRecords(first), second);
    std::string code;
    const CodeWriterResult w = WriteIsoCodeFile(*ReadRecords(second), p.a, questions, code);
    AppendTotalTimeLine(w.totalTime, second);
    r.trace = first + second;
    switch (w.status) {
        case CodeWriterStatus::Ok:
            r.codeFile = code;
            break;
        case CodeWriterStatus::InvalidFeed:
            r.failure = ImportFailure::InvalidFeed;
            break;
        case CodeWriterStatus::Declined:
            r.failure = ImportFailure::Declined;
            break;
        case CodeWriterStatus::Above20:
            r.failure = ImportFailure::FrequencyAbove20;
            break;
    }
    return r;
}

}  // namespace vektrum::test
