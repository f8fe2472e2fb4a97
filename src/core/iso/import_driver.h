// The ISO import as one operation: the three machine parameters and their checks, the
// three conversion stages chained in memory, and the result (the code file's bytes or the
// failure with its message). No user interface: the one question of the import reaches the
// caller through ImportQuestions, its progress through ImportProgress. No file is written.
#pragma once

#include "core/iso/import_questions.h"

#include <string>
#include <string_view>

namespace vektrum::inline core::iso {

// The three machine parameters as the user typed them (the dialog's edits 1001-1003).
// Each is read as a leading decimal number in the C locale; any other text gives 0.
struct ImportParamTexts {
    std::string maxFrequency;  // A, edit 1001: "Введите максимальную допутимую частоту станка (0.17-8333): "
    std::string brakeTime;     // T, edit 1002: "Введите время торможения (0.1-4): "
    std::string maxJump;       // J, edit 1003: "Введите максимально допустимый скачок частоты подачи (0.17-8333): "
};

// What refused the import. The parameter failures leave the dialog open for correction
// (focus on that parameter's edit); every other failure ends the import without a result.
enum class ImportFailure {
    None,
    CannotOpenIso,     // "Не могу открыть файл '<path>'."
    NotIsoProgram,     // a line of 1000 or more characters
    MaxFrequency,      // "Неверно введен первый параметр."
    BrakeTime,         // "Неверно введен второй параметр."
    MaxJump,           // "Неверно введен третий параметр." (also J equal to A)
    InvalidFeed,       // an invalid feed word (planner or code writer)
    Declined,          // the maximum-frequency question answered with No
    FrequencyAbove20,  // a block frequency above 20
    Cancelled,         // stopped through ImportProgress; no message
};

constexpr bool IsParameterFailure(ImportFailure f) {
    return f == ImportFailure::MaxFrequency || f == ImportFailure::BrakeTime ||
           f == ImportFailure::MaxJump;
}

struct ImportResult {
    ImportFailure failure = ImportFailure::None;
    // UTF-8, shown captioned "Ошибка" with the error icon. Empty on success, for Declined
    // (the question was the message) and for Cancelled.
    std::string message;
    // On success, unless the program text was asked for instead: the produced code file's bytes
    // (read with ReadIsoCodeFile).
    std::string codeFile;
    // On success, when asked for instead of the code file: the program text a new document
    // gets, the header line and the block lines ReadIsoCodeFile reads from that code file.
    std::string programText;
    std::size_t blocks = 0;  // on success: the code frames (block lines) produced
    // When asked for: the planner's text followed by the splitter's (with the total-time line),
    // Windows-1251, CR LF: the trace lines with the records between them; on a failure, what
    // had been written by then.
    std::string trace;

    bool ok() const { return failure == ImportFailure::None; }
};

// How far a running import has come, and the way to stop it. Called on the thread that runs
// the import.
class ImportProgress {
public:
    virtual ~ImportProgress() = default;
    // `done` runs from 0 to 1 over the planned blocks; false stops the import (Cancelled).
    virtual bool Continue(double done) = 0;
};

// What a successful import hands back: the code file, or the program text formed from its
// frames straight away (no code file is made then).
enum class ImportOutput { CodeFile, ProgramText };

struct ImportOptions {
    bool keepTrace = false;              // fill ImportResult::trace
    ImportProgress* progress = nullptr;  // asked now and then while the stages run
    ImportOutput output = ImportOutput::CodeFile;
};

// Runs the whole import of the ISO program at `isoPath` (only read, never changed). Writes no
// file: the stages pass their records to each other in memory.
ImportResult ImportIso(const std::string& isoPath, const ImportParamTexts& params,
                       ImportQuestions& questions, const ImportOptions& options = {});

// The same on the program's bytes. A line of 1000 or more characters gives NotIsoProgram with
// the message "Файл не является программой в коде ISO.".
ImportResult ImportIsoText(std::string_view isoText, const ImportParamTexts& params,
                           ImportQuestions& questions, const ImportOptions& options = {});

}  // namespace vektrum::core::iso
