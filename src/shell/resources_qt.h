// The program's bundled resources (help pages, icon, desktop entry templates) under ":/".
#pragma once

namespace vektrum::shell {

// Makes the resources compiled into the program's library available; safe to call repeatedly.
void InitResources();

}  // namespace vektrum::shell
