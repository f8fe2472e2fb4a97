/*
 * Answers the two informational options before anything else starts. FindInfoRequest scans the
 * parameters for the first "--help" or "--version", and InfoText turns the result into the text to
 * print: the fixed usage text below, or the program's name with the build's version. Neither
 * function needs a window or a Qt application object.
 */
#include "gui/shell/info_options.h"

#include "vektrum_version.h"

namespace vektrum::shell {

namespace {

// Printed verbatim for "--help". It lists the slash and dash forms of the command line, so it has
// to be kept in step with the forms the program accepts.
const char kHelp[] =
    "Usage: vektrum [FILE]\n"
    "  or:  vektrum /p FILE\n"
    "  or:  vektrum /pt FILE PRINTER DRIVER PORT\n"
    "  or:  vektrum /dde\n"
    "  or:  vektrum /Unregister\n"
    "Edit, convert and print part programs in the ДЛК-9 code (Текст-ДЛК-9 конвертер).\n"
    "\n"
    "Without parameters a new document is opened. FILE is a program text (.tnc) or a code\n"
    "file (.nc), recognised by its content. While the program is running, a second start\n"
    "with a file hands the file to the running program.\n"
    "\n"
    "Options:\n"
    "  /p, -p FILE                    print FILE on the default printer, then end\n"
    "  /pt, -pt FILE PRINTER DRIVER PORT\n"
    "                                 print FILE on the named printer, then end\n"
    "  /dde, -dde                     open no document and wait for the desktop's requests\n"
    "  /Unregister, -Unregister       remove the program's desktop entry, MIME type and icon\n"
    "                                 from the user's home, then end (also /Unregserver)\n"
    "      --help                     show this help, then end\n"
    "      --version                  show the version, then end\n"
    "\n"
    "Flag names are compared without regard to case. A parameter after \"--\" is a file name.\n"
    "The user manual is in the program's Help menu.\n";

}  // namespace

// The comparison is exact and case-sensitive, unlike the slash flags the text describes. The first
// match wins: for "--version --help" the answer is Version. For "file -- --help" the scan stops at
// "--" and the answer is None, so "--help" there stays a file name.
InfoRequest FindInfoRequest(const std::vector<std::string>& params) {
    for (const std::string& p : params) {
        if (p == "--") break;
        if (p == "--help") return InfoRequest::Help;
        if (p == "--version") return InfoRequest::Version;
    }
    return InfoRequest::None;
}

std::string InfoText(InfoRequest request) {
    switch (request) {
        case InfoRequest::Help:
            return kHelp;
        case InfoRequest::Version:
            // The version line ends with a newline like the help text, so fputs prints a complete
            // line.
            return std::string("vektrum ") + kVersion + "\n";
        case InfoRequest::None:
            break;
    }
    // None gives an empty string.
    return {};
}

}  // namespace vektrum::shell
