// The ISO import as one operation: the three machine parameters and their checks, the
// three conversion stages over temporary files, and the result (the code file's bytes or
// the failure with its message). No user interface: the one question of the import reaches
// the caller through ImportQuestions.
#pragma once

#include "core/iso/import_questions.h"

#include <string>
#include <string_view>

namespace vektrum::iso {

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
    TempFile,          // no temporary file could be made, opened or read back
    InvalidFeed,       // an invalid feed word (planner or code writer)
    Declined,          // the maximum-frequency question answered with No
    FrequencyAbove20,  // a block frequency above 20
};

constexpr bool IsParameterFailure(ImportFailure f) {
    return f == ImportFailure::MaxFrequency || f == ImportFailure::BrakeTime ||
           f == ImportFailure::MaxJump;
}

struct ImportResult {
    ImportFailure failure = ImportFailure::None;
    // UTF-8, shown captioned "Ошибка" with the error icon. Empty on success and for Declined
    // (the question was the message).
    std::string message;
    std::string codeFile;  // on success: the produced code file's bytes (read with ReadIsoCodeFile)
    // When asked for: the first intermediate file's content followed by the second's (its
    // total-time line included), bytes as written (Windows-1251, CR LF); on a failure, what
    // had been written by then.
    std::string trace;

    bool ok() const { return failure == ImportFailure::None; }
};

struct ImportOptions {
    bool keepTrace = false;  // fill ImportResult::trace
};

// Runs the whole import of the ISO program at `isoPath` (only read, never changed). The
// temporary files are made in the user's temporary directory (TMPDIR, else /tmp) with the
// prefix "DNC", owner-only, and every one of them is gone when this returns.
ImportResult ImportIso(const std::string& isoPath, const ImportParamTexts& params,
                       ImportQuestions& questions, const ImportOptions& options = {});

// The same import of an ISO program already in memory (Windows-1251 bytes).
ImportResult ImportIsoText(std::string_view isoText, const ImportParamTexts& params,
                           ImportQuestions& questions, const ImportOptions& options = {});

}  // namespace vektrum::iso
