/*
 * Defines ChangeSigns over a program text, its sign flags and the panel's axes.
 */
#include "document/sign_change.h"

namespace vektrum {

bool ChangeSigns(std::string& text, SignFlags flags, AxisSet panelAxes) {
    (void)text; (void)flags; (void)panelAxes;
    return false;  // TODO
}

}  // namespace vektrum
