// vektrum-cli hex | dnc
#include <ostream>

#include "cli/cli_common.h"
#include "core/listings/dnc_code.h"
#include "core/listings/hex_listing.h"

namespace vektrum::cli {
namespace {

std::optional<Axis> ParseAxis(const std::string& s) {
    if (s == "X" || s == "x") return Axis::X;
    if (s == "Y" || s == "y") return Axis::Y;
    if (s == "Z" || s == "z") return Axis::Z;
    if (s == "A" || s == "a") return Axis::A;
    if (s == "B" || s == "b") return Axis::B;
    return std::nullopt;
}

// The answer given with --axis; without it, what closing the dialog gives.
struct FixedAnswer final : AxisQuestion {
    std::optional<Axis> answer;
    std::optional<Axis> AskAdd() override { return answer; }
    std::optional<Axis> AskRemove() override { return answer; }
};

// The message as a terminal shows it: the message box's line break as a plain LF.
std::string ForTerminal(std::string msg) {
    for (std::size_t i = msg.find("\r\n"); i != std::string::npos; i = msg.find("\r\n", i)) msg.erase(i, 1);
    return msg;
}

}  // namespace

int CmdHex(const std::vector<std::string>& args, Io& io) {
    return ConvertWithAxes(args, io,
                           [](std::string_view text, AxisSet axes) { return HexListing(text, axes).text(); });
}

int CmdDnc(const std::vector<std::string>& args, Io& io) {
    int status = kExitOk;
    auto a = ParseFileCommand(args, io, {"-o", "--axes", "--axis", "--records"}, status);
    if (!a) return status;
    FixedAnswer answer;
    if (auto v = a->Value("--axis")) {
        answer.answer = ParseAxis(*v);
        if (!answer.answer) return UsageError(io, "--axis takes X, Y, Z, A or B");
    }
    auto f = OpenProgram(io, a->positional[0]);
    if (!f) return kExitFailure;
    AxisSet axes{};
    AxesOption(*a, *f, axes);
    if (axes == AxisSet::Three && answer.answer == Axis::B)
        return UsageError(io, "--axis B cannot be added to three-axis code (X, Y, Z or A)");

    const DncCode code = BuildDncCode(f->text, axes, AxisChoice(), &answer);
    if (code.status == DncStatus::ProductLimit) {
        // The lines before the failing block are listed; the records are not written, so that
        // no cut-off code reaches the terminal.
        WriteOutput(io, a->Value("-o"), code.text());
        io.err << ForTerminal(code.failure->message()) << "\n";
        return kExitFailure;
    }
    if (auto path = a->Value("--records")) {
        const DncRecords r = code.Records();
        if (WriteFile(io, *path, std::string_view(reinterpret_cast<const char*>(r.data()), r.size())) !=
            kExitOk)
            return kExitFailure;
    }
    return WriteOutput(io, a->Value("-o"), code.text());
}

}  // namespace vektrum::cli
