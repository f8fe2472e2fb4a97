// The sign change over a whole program text (command "Изменить знаки").
#pragma once

#include <string>

#include "core/formats/program_text.h"

namespace vektrum::inline core::inline document {

// The coordinates whose sign is to change (the check boxes of the sign dialog).
struct SignFlags {
    bool x = false, y = false, z = false, a = false, b = false;
    bool Any() const { return x || y || z || a || b; }
    friend constexpr bool operator==(SignFlags, SignFlags) = default;
};

// Changes the signs of the chosen coordinates in every block line, in place, in one pass.
// A and B change only when `panelAxes` has them (the panel's check boxes). The decision goes
// by the sign digit (column 48 for X, Y, Z; 49 for A, B): a set bit is cleared and the sign
// becomes "+"; a clear bit on a non-zero value is set and the sign becomes "-"; zero stays
// positive. Blank coordinates, and coordinates whose columns or sign digit the line does not
// hold, are left alone. k is recomputed on every block line long enough to hold it; block
// numbers are not touched. The first line is replaced by the header line and a last line
// without line end is dropped. A text without any LF is left as it is.
// Returns whether the text changed.
bool ChangeSigns(std::string& text, SignFlags flags, AxisSet panelAxes);

}  // namespace vektrum::inline core::inline document
