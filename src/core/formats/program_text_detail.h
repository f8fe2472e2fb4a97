// For tests: the text reader without its shortcut for lines already in the program's layout,
// and the switch between the readers' wide compares (SSE2, 16 bytes at a time) and their plain
// byte-by-byte fallback, so that tests run both.
#pragma once

#include "core/formats/program_text.h"

namespace vektrum::detail {

std::optional<ProgramText> ReadProgramTextScanned(std::string_view data);

// On by default where the processor has SSE2 (every x86-64); always off elsewhere.
bool WideCompares();
void SetWideCompares(bool on);

}  // namespace vektrum::detail
