/*
 * Dispatches one command line: the first argument picks the command, and each handler gets the
 * whole list with its own name still in args[0]. Version and help are answered here, before any
 * handler runs.
 */
#include "cli/cli.h"

#include "cli/cli_common.h"
#include "vektrum_version.h"

#include <ostream>

namespace vektrum::cli {

int Run(const std::vector<std::string>& args, Io& io) {
    if (args.empty()) return UsageError(io, "no command given");
    const std::string& cmd = args[0];
    if (cmd == "--version") {
        io.out << "vektrum-cli " << kVersion << "\n";
        return kExitOk;
    }
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        io.out << kUsage;
        return kExitOk;
    }
    // Any --help among the arguments, wherever it stands, prints the usage and succeeds without
    // running the command.
    for (const auto& a : args)
        if (a == "--help") {
            io.out << kUsage;
            return kExitOk;
        }
    if (cmd == "text") return CmdText(args, io);
    if (cmd == "code") return CmdCode(args, io);
    if (cmd == "hex") return CmdHex(args, io);
    if (cmd == "dnc") return CmdDnc(args, io);
    if (cmd == "import-iso") return CmdImportIso(args, io);
    if (cmd == "import-gcode") return CmdImportGcode(args, io);
    if (cmd == "info") return CmdInfo(args, io);
    if (cmd == "check") return CmdCheck(args, io);
    if (cmd == "plot") return CmdPlot(args, io);
    return UsageError(io, "unknown command " + cmd);
}

}  // namespace vektrum::cli
