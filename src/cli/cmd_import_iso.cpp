// vektrum-cli import-iso and import-gcode
#include "cli/cli_common.h"
#include "core/formats/file_io.h"
#include "core/iso/gcode_convert.h"
#include "core/iso/import_driver.h"

#include <charconv>
#include <iostream>
#include <istream>
#include <optional>
#include <ostream>

namespace vektrum::cli {
namespace {

// Messages are written for message boxes, with CR LF inside; the terminal wants LF.
std::string ForTerminal(std::string_view message) {
    // Drops each CR that comes right before an LF: "a\r\nb" gives "a\nb", while a lone CR as in
    // "a\rb" is kept.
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
        // --yes answers Yes without showing the question.
        if (yes_) return true;
        if (!io_.inIsTerminal) {
            // Without a terminal no answer can be read, so the question goes to err with a hint
            // and is answered No.
            io_.err << ForTerminal(message) << "\n(answered No: give --yes to continue)\n";
            return false;
        }
        // The prompt is flushed at once so it is visible before getline blocks; with no prompt
        // stream set it goes to std::cerr.
        std::ostream& prompt = io_.prompt ? *io_.prompt : std::cerr;
        prompt << ForTerminal(message) << " [y/N] " << std::flush;
        std::string answer;
        // End of input or a read error counts as No.
        if (!std::getline(io_.in, answer)) return false;
        while (!answer.empty() && (answer.back() == '\r' || answer.back() == ' ')) answer.pop_back();
        // Trailing CR and spaces are trimmed first; only these exact English and Russian yes words
        // count as Yes, and anything else, empty included, is No.
        return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes" || answer == "д" ||
               answer == "Д" || answer == "да" || answer == "Да";
    }

private:
    Io& io_;
    bool yes_;
};

// Writes the trace (when asked for) and the imported program text; returns the exit status.
int FinishImport(const iso::ImportResult& r, const Args& a, Io& io) {
    // The trace shows how far the import came, on a failure too.
    const auto tracePath = a.Value("--trace");
    // The trace is written before the success check, so a failed import still leaves it. An empty
    // trace writes no file, and a failed trace write exits 1 before the program text is written.
    if (tracePath && !r.trace.empty() && WriteFile(io, *tracePath, r.trace) != kExitOk) return kExitFailure;
    if (!r.ok()) {
        // A failed import with an empty message exits 1 without printing anything.
        if (!r.message.empty()) io.err << ForTerminal(r.message) << "\n";
        return kExitFailure;
    }
    return WriteOutput(io, a.Value("-o"), r.programText);
}

// The import's options: the trace when asked for, the program text formed as the frames are made.
iso::ImportOptions Options(const Args& a) {
    iso::ImportOptions options;
    options.keepTrace = a.Value("--trace").has_value();
    options.output = iso::ImportOutput::ProgramText;
    return options;
}

iso::ImportParamTexts ParamTexts(const Args& a) {
    // The values are dereferenced unchecked, so callers must first make sure all three options are
    // present; the texts are passed to the import as given.
    return {*a.Value("--max-freq"), *a.Value("--brake-time"), *a.Value("--max-jump")};
}

// A whole decimal number, or nullopt.
std::optional<double> Number(const std::string& text) {
    double v = 0;
    const char* end = text.data() + text.size();
    // Fixed and scientific forms are parsed with no leading "+" or space, and p == end rejects
    // trailing text: "2.5" passes, " 2.5" and "2.5mm" fail.
    const auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end) return std::nullopt;
    return v;
}

}  // namespace

int CmdImportIso(const std::vector<std::string>& args, Io& io) {
    std::string error;
    auto a =
        ParseArgs(args, 1, {"--max-freq", "--brake-time", "--max-jump", "--trace", "-o"}, {"--yes"}, error);
    if (!a) return UsageError(io, error);
    // The required options are checked before the positional count, so a missing option is
    // reported first.
    for (const char* required : {"--max-freq", "--brake-time", "--max-jump"})
        if (!a->Value(required)) return UsageError(io, std::string("import-iso needs ") + required);
    if (a->positional.size() != 1) return UsageError(io, "import-iso takes exactly one ISOFILE");

    CliQuestions questions(io, a->Flag("--yes"));
    return FinishImport(iso::ImportIso(a->positional[0], ParamTexts(*a), questions, Options(*a)), *a, io);
}

int CmdImportGcode(const std::vector<std::string>& args, Io& io) {
    std::string error;
    auto a = ParseArgs(args, 1,
                       {"--units-per-mm", "--rapid-feed", "--chord-tol", "--max-freq", "--brake-time",
                        "--max-jump", "--iso", "--trace", "-o"},
                       {"--yes"}, error);
    if (!a) return UsageError(io, error);
    for (const char* required :
         {"--units-per-mm", "--rapid-feed", "--chord-tol", "--max-freq", "--brake-time", "--max-jump"})
        if (!a->Value(required)) return UsageError(io, std::string("import-gcode needs ") + required);
    if (a->positional.size() != 1) return UsageError(io, "import-gcode takes exactly one FILE");

    iso::GcodeParams params;
    const struct {
        const char* option;
        double* value;
    } numbers[] = {{"--units-per-mm", &params.unitsPerMm},
                   {"--rapid-feed", &params.rapidFeed},
                   {"--chord-tol", &params.chordTol}};
    for (const auto& n : numbers) {
        const auto v = Number(*a->Value(n.option));
        if (!v) return UsageError(io, std::string(n.option) + " needs a number");
        *n.value = *v;
    }
    if (const auto check = iso::CheckGcodeParams(params); check != iso::GcodeParamCheck::Ok)
        return UsageError(io, iso::GcodeParamText(check));

    const std::string& path = a->positional[0];
    FileBytes file = ReadWholeFile(path);
    if (!file.ok()) {
        io.err << MsgCannotRead(path, file.error) << "\n";
        return kExitFailure;
    }
    const iso::GcodeConversion c = iso::ConvertGcode(file.bytes, params);
    // Swapping in an empty string releases the file's bytes before the import; only the conversion
    // result is used from here.
    std::string().swap(file.bytes);
    // Warnings are printed even when the conversion fails, ahead of its message.
    for (const iso::GcodeWarning& w : c.warnings)
        io.err << "Предупреждение: " << iso::GcodeWarningText(w) << "\n";
    if (!c.ok) {
        io.err << c.message << "\n";
        return kExitFailure;
    }
    // The converted ISO text is written before the import, so it stays even if the import then
    // fails.
    if (const auto isoPath = a->Value("--iso"); isoPath && WriteFile(io, *isoPath, c.records) != kExitOk)
        return kExitFailure;

    CliQuestions questions(io, a->Flag("--yes"));
    // c.records is the ISO text itself, imported from memory rather than from a path.
    return FinishImport(iso::ImportIsoText(c.records, ParamTexts(*a), questions, Options(*a)), *a, io);
}

}  // namespace vektrum::cli
