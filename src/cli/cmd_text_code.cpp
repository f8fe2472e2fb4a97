// vektrum-cli text | code
#include "cli/cli_common.h"
#include "core/formats/code_file.h"

namespace vektrum::cli {
int CmdText(const std::vector<std::string>& args, Io& io) {
    int status = kExitOk;
    auto a = ParseFileCommand(args, io, {"-o"}, status);
    if (!a) return status;
    auto f = OpenProgram(io, a->positional[0]);
    if (!f) return kExitFailure;
    // The program text is written as OpenProgram read it, with no axis option and no conversion.
    return WriteOutput(io, a->Value("-o"), f->text);
}

int CmdCode(const std::vector<std::string>& args, Io& io) {
    // Goes through ConvertWithAxes like hex; only the converter differs.
    return ConvertWithAxes(args, io, [](std::string_view text, AxisSet axes) { return WriteCodeFile(text, axes); });
}

}  // namespace vektrum::cli
