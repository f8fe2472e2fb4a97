// "--help" and "--version": answered on standard output before the program opens a window or
// looks for a running instance, so that they work without a display (the manual page is made
// from them at build time).
#pragma once

#include <string>
#include <vector>

namespace vektrum::shell {

enum class InfoRequest { None, Help, Version };

// The first "--help" or "--version" among the parameters (without the program's own name);
// after "--" every parameter is a file name.
InfoRequest FindInfoRequest(const std::vector<std::string>& params);

// What the request prints: the command-line forms, or the program's name and version.
std::string InfoText(InfoRequest request);

}  // namespace vektrum::shell
