// The program's bundled resources (help pages, icon, desktop entry templates) under ":/".
#pragma once

class QIcon;

namespace vektrum::inline gui::inline shell {

// Makes the resources compiled into the program's library available; safe to call repeatedly.
void InitResources();

// The program's icon (window, about box) in the sizes bundled.
QIcon ProgramIcon();

}  // namespace vektrum::gui::shell
