// vektrum-cli text | code
#include "cli/cli_common.h"
#include "formats/code_file.h"

namespace vektrum::cli {
namespace {

std::optional<Args> ParseFileCommand(const std::vector<std::string>& args, Io& io,
                                     const std::set<std::string>& valueOptions, int& status) {
    std::string error;
    auto a = ParseArgs(args, 1, valueOptions, {}, error);
    if (!a) {
        status = UsageError(io, error);
        return std::nullopt;
    }
    if (a->positional.size() != 1) {
        status = UsageError(io, args[0] + " takes exactly one FILE");
        return std::nullopt;
    }
    return a;
}

}  // namespace

int CmdText(const std::vector<std::string>& args, Io& io) {
    int status = kExitOk;
    auto a = ParseFileCommand(args, io, {"-o"}, status);
    if (!a) return status;
    auto f = OpenProgram(io, a->positional[0]);
    if (!f) return kExitFailure;
    return WriteOutput(io, a->Value("-o"), f->text);
}

int CmdCode(const std::vector<std::string>& args, Io& io) {
    int status = kExitOk;
    auto a = ParseFileCommand(args, io, {"-o", "--axes"}, status);
    if (!a) return status;
    if (auto v = a->Value("--axes"); v && *v != "3" && *v != "4" && *v != "5")
        return UsageError(io, "--axes takes 3, 4 or 5");
    auto f = OpenProgram(io, a->positional[0]);
    if (!f) return kExitFailure;
    AxisSet axes{};
    AxesOption(*a, *f, axes);
    return WriteOutput(io, a->Value("-o"), WriteCodeFile(f->text, axes));
}

}  // namespace vektrum::cli
