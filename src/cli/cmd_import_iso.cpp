// vektrum-cli import-iso
#include "cli/cli_common.h"
#include "core/formats/code_file.h"
#include "core/iso/import_driver.h"

#include <iostream>
#include <istream>
#include <ostream>

namespace vektrum::cli {
namespace {

// Messages are written for message boxes, with CR LF inside; the terminal wants LF.
std::string ForTerminal(std::string_view message) {
    std::string s;
    s.reserve(message.size());
    for (std::size_t i = 0; i < message.size(); ++i)
        if (!(message[i] == '\r' && i + 1 < message.size() && message[i + 1] == '\n')) s.push_back(message[i]);
    return s;
}

// The maximum-frequency question: Yes with --yes; asked when standard input is a terminal;
// otherwise No, with the question shown on standard error.
class CliQuestions final : public iso::ImportQuestions {
public:
    CliQuestions(Io& io, bool yes) : io_(io), yes_(yes) {}

    bool ContinueAboveMaxFrequency(std::string_view message) override {
        if (yes_) return true;
        if (!io_.inIsTerminal) {
            io_.err << ForTerminal(message) << "\n(answered No: give --yes to continue)\n";
            return false;
        }
        std::ostream& prompt = io_.prompt ? *io_.prompt : std::cerr;
        prompt << ForTerminal(message) << " [y/N] " << std::flush;
        std::string answer;
        if (!std::getline(io_.in, answer)) return false;
        while (!answer.empty() && (answer.back() == '\r' || answer.back() == ' ')) answer.pop_back();
        return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes" || answer == "д" ||
               answer == "Д" || answer == "да" || answer == "Да";
    }

private:
    Io& io_;
    bool yes_;
};

}  // namespace

int CmdImportIso(const std::vector<std::string>& args, Io& io) {
    std::string error;
    auto a = ParseArgs(args, 1, {"--max-freq", "--brake-time", "--max-jump", "--trace", "-o"}, {"--yes"}, error);
    if (!a) return UsageError(io, error);
    for (const char* required : {"--max-freq", "--brake-time", "--max-jump"})
        if (!a->Value(required)) return UsageError(io, std::string("import-iso needs ") + required);
    if (a->positional.size() != 1) return UsageError(io, "import-iso takes exactly one ISOFILE");
    const auto tracePath = a->Value("--trace");

    CliQuestions questions(io, a->Flag("--yes"));
    const iso::ImportParamTexts params{*a->Value("--max-freq"), *a->Value("--brake-time"), *a->Value("--max-jump")};
    iso::ImportOptions options;
    options.keepTrace = tracePath.has_value();
    const iso::ImportResult r = iso::ImportIso(a->positional[0], params, questions, options);

    // The trace shows how far the import came, on a failure too.
    if (tracePath && !r.trace.empty() && !WriteFileAtomically(*tracePath, r.trace)) {
        io.err << "Не могу сохранить файл '" << *tracePath << "'.\n";
        return kExitFailure;
    }
    if (!r.ok()) {
        if (!r.message.empty()) io.err << ForTerminal(r.message) << "\n";
        return kExitFailure;
    }
    std::string text(kHeaderLine);
    AppendIsoCodeFile(r.codeFile, text);
    return WriteOutput(io, a->Value("-o"), text);
}

}  // namespace vektrum::cli
