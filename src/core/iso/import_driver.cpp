#include "core/iso/import_driver.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/formats/file_io.h"
#include "core/formats/line_sink.h"
#include "core/formats/program_text.h"
#include "core/iso/feed_word.h"
#include "core/iso/import_params.h"
#include "core/iso/iso_code_writer.h"
#include "core/iso/planner.h"
#include "core/iso/records.h"
#include "core/iso/splitter.h"

namespace vektrum::inline core::iso {
namespace {

// Room for the output: an estimate from above of the frames the stages make of each record
// (its pieces of at most 9999 units, and the steps of an acceleration and a braking profile,
// bounded by the step count and by the move: step i moves k x i units). Reserving touches no
// memory, so a generous estimate costs nothing.
std::size_t EstimateFrames(const RecordList& list, const ImportParams& p) {
    constexpr std::size_t kLimit = std::size_t{1} << 24;  // beyond it the output grows as it goes
    const double k = p.k ? p.k : 1;
    std::size_t frames = 0;
    for (std::size_t i = 0; i < list.count && frames < kLimit; ++i) {
        const Record& r = list.records[i];
        const std::uint32_t lead = std::max({AbsCoord(r.xyz[0]), AbsCoord(r.xyz[1]), AbsCoord(r.xyz[2])});
        const double steps = std::min<double>(p.n + 1.0, std::sqrt(2.0 * lead / k) + 2.0);
        frames += lead / 9999 + 2 + 2 * static_cast<std::size_t>(steps);
    }
    return std::min(frames, kLimit);
}

ImportResult Failure(ImportResult& r, ImportFailure f, std::string message) {
    r.failure = f;
    r.message = std::move(message);
    r.codeFile.clear();
    r.programText.clear();
    r.blocks = 0;
    return std::move(r);
}

// The import of a program whose records are read. `name` names the program in the message
// for a line too long ("Файл '<name>' ..."), or is empty.
ImportResult Import(std::string_view isoText, const std::string* name, const ImportParamTexts& params,
                    ImportQuestions& questions, const ImportOptions& options) {
    ImportResult result;
    const auto program = ReadRecords(isoText);
    if (!program) {
        return Failure(result, ImportFailure::NotIsoProgram,
                       name ? "Файл '" + *name + "' не является программой в коде ISO."
                            : "Файл не является программой в коде ISO.");
    }

    ImportParams p;
    switch (MakeImportParams(ParseParamText(params.maxFrequency), ParseParamText(params.brakeTime),
                             ParseParamText(params.maxJump), p)) {
        case ParamCheck::Ok: break;
        case ParamCheck::BadFirst:
            return Failure(result, ImportFailure::MaxFrequency, "Неверно введен первый параметр.");
        case ParamCheck::BadSecond:
            return Failure(result, ImportFailure::BrakeTime, "Неверно введен второй параметр.");
        case ParamCheck::BadThird:
            return Failure(result, ImportFailure::MaxJump, "Неверно введен третий параметр.");
    }

    // The planner's text and the splitter's, kept only when the trace is asked for.
    std::string plannerText, splitterText;
    std::string* const plannerTrace = options.keepTrace ? &plannerText : nullptr;
    std::string* const splitterTrace = options.keepTrace ? &splitterText : nullptr;
    if (plannerTrace) *plannerTrace = ImportHeaderTrace(p);

    // A planner that stops on an invalid feed word does so before the later stages would have
    // run: they are not started then, so that they ask no question.
    if (!PlannerFeedsValid(*program)) {
        if (plannerTrace) {
            StageOutput alone(plannerTrace);
            PlanBlocks(*program, p.Steps(), alone);
            result.trace = std::move(plannerText);
        }
        return Failure(result, ImportFailure::InvalidFeed, std::string(kMsgInvalidFeed));
    }

    // planner -> splitter -> code writer, record by record.
    const bool asText = options.output == ImportOutput::ProgramText;
    std::string code;
    const std::size_t frames = EstimateFrames(*program, p);
    if (asText) {
        detail::ReserveLarge(code, kHeaderLine.size() + frames * kBlockLineLength);
        code = kHeaderLine;
    } else {
        detail::ReserveLarge(code, 1 + frames * 24);
    }
    IsoCodeWriter writer(p.a, questions, code,
                         asText ? CodeWriterOutput::BlockLines : CodeWriterOutput::CodeFile);
    StageOutput toWriter(splitterTrace, &writer);
    MoveSplitter splitter(toWriter);
    StageOutput toSplitter(plannerTrace, &splitter);
    bool cancelled = false;
    const std::size_t blocks = program->count;
    auto keepGoing = [&](std::size_t done) {
        // After a refusal only the trace still needs the stages.
        if (writer.Refused() && !options.keepTrace) return false;
        if (options.progress && !options.progress->Continue(blocks ? double(done) / double(blocks) : 0.0)) {
            cancelled = true;
            return false;
        }
        return true;
    };
    const PlanStatus planned = PlanBlocks(*program, p.Steps(), toSplitter, keepGoing);
    writer.Finish();
    if (cancelled) return Failure(result, ImportFailure::Cancelled, std::string());
    if (options.progress && !options.progress->Continue(1.0))
        return Failure(result, ImportFailure::Cancelled, std::string());
    if (planned == PlanStatus::InvalidFeed) {  // ruled out above
        result.trace = std::move(plannerText);
        return Failure(result, ImportFailure::InvalidFeed, std::string(kMsgInvalidFeed));
    }

    if (options.keepTrace) {
        AppendTotalTimeLine(writer.Result().totalTime, splitterText);
        result.trace = std::move(plannerText);
        result.trace += splitterText;
    }
    switch (writer.Result().status) {
        case CodeWriterStatus::Ok: break;
        case CodeWriterStatus::InvalidFeed:
            return Failure(result, ImportFailure::InvalidFeed, std::string(kMsgInvalidFeed));
        case CodeWriterStatus::Declined: return Failure(result, ImportFailure::Declined, std::string());
        case CodeWriterStatus::Above20:
            return Failure(result, ImportFailure::FrequencyAbove20, std::string(kMsgAbove20));
    }
    (asText ? result.programText : result.codeFile) = std::move(code);
    result.blocks = writer.Frames();
    return result;
}

}  // namespace

ImportResult ImportIso(const std::string& isoPath, const ImportParamTexts& params, ImportQuestions& questions,
                       const ImportOptions& options) {
    FileBytes file = ReadWholeFile(isoPath);
    if (!file.ok()) {
        ImportResult result;
        return Failure(result, ImportFailure::CannotOpenIso, MsgCannotRead(isoPath, file.error));
    }
    return Import(file.bytes, &isoPath, params, questions, options);
}

ImportResult ImportIsoText(std::string_view isoText, const ImportParamTexts& params,
                           ImportQuestions& questions, const ImportOptions& options) {
    return Import(isoText, nullptr, params, questions, options);
}

}  // namespace vektrum::core::iso
