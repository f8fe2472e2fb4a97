// For tests: the text reader without its shortcut for lines already in the program's layout.
#pragma once

#include "core/formats/program_text.h"

namespace vektrum::detail {

std::optional<ProgramText> ReadProgramTextScanned(std::string_view data);

}  // namespace vektrum::detail
