/*
 * Gives the commands their shared steps. ParseArgs splits arguments into value options, flags and
 * positionals, and ParseFileCommand adds the one-FILE and --axes checks on top. OpenProgram reads
 * and recognises the file, AxesOption picks the axis set, and WriteOutput or WriteFile send the
 * result out; ConvertWithAxes chains these in that order. Each failure prints to the error stream
 * and becomes an exit status: usage errors reprint the usage and give kExitUsage, while read,
 * recognise and write failures give kExitFailure.
 */
#include "cli/cli_common.h"

#include <ostream>

#include "core/formats/file_io.h"

namespace vektrum::cli {

const char* const kUsage =
    "Usage:\n"
    "  vektrum-cli text [-o OUT] FILE\n"
    "      the program text of FILE (Windows-1251, CR LF)\n"
    "  vektrum-cli code [--axes 3|4|5] [-o OUT] FILE\n"
    "      the code file (.nc) of FILE's program text\n"
    "  vektrum-cli hex [--axes 3|4|5] [-o OUT] FILE\n"
    "      the code listing of FILE's program text\n"
    "  vektrum-cli dnc [--axes 3|4|5] [--axis X|Y|Z|A|B] [--records OUT.bin] [-o OUT] FILE\n"
    "      the DNC code listing; --records also writes the 16-byte records\n"
    "  vektrum-cli import-iso --max-freq A --brake-time T --max-jump J [--yes]\n"
    "                         [--trace TRACE] [-o OUT] ISOFILE\n"
    "      the program text of an imported ISO program\n"
    "  vektrum-cli import-gcode --units-per-mm N --rapid-feed MMPM --chord-tol MM\n"
    "                           --max-freq A --brake-time T --max-jump J [--yes]\n"
    "                           [--iso OUT.iso] [--trace TRACE] [-o OUT] FILE\n"
    "      the program text of CAM G-code converted and imported; --iso also writes\n"
    "      the converted ISO program (the text import-iso takes), warnings go to\n"
    "      standard error\n"
    "  vektrum-cli info [--json] [--axes 3|4|5] FILE\n"
    "      the program's facts: blocks, DNC records, run time, travel and extent per axis\n"
    "  vektrum-cli check [--json] [--axes 3|4|5] FILE\n"
    "      every problem of the program, one line per problem (exit 1 when there is one)\n"
    "  vektrum-cli plot [--plane XY|XZ|YZ] [-o OUT.svg] FILE\n"
    "      the path of the running position as an SVG image\n"
    "  vektrum-cli --help\n"
    "  vektrum-cli --version\n"
    "\n"
    "FILE is recognised by its content: a code file first, then a program text.\n"
    "A FILE whose name begins with - goes after --, which ends the options\n"
    "(for example: vektrum-cli text -- -prog.tnc).\n"
    "Output goes to standard output unless -o is given.\n"
    "Exit status: 0 success, 1 failure, 2 usage error.\n";

// Returns a copy of the value, or nullopt when the option was not given; "--axes=" yields an empty
// string, not nullopt.
std::optional<std::string> Args::Value(const std::string& name) const {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

std::optional<Args> ParseArgs(const std::vector<std::string>& args, std::size_t first,
                              const std::set<std::string>& valueOptions,
                              const std::set<std::string>& flagOptions, std::string& error) {
    Args a;
    bool onlyPositional = false;
    for (std::size_t i = first; i < args.size(); ++i) {
        const std::string& s = args[i];
        // A lone "-" or any argument not starting with "-" is positional, and after "--" every
        // argument is.
        if (onlyPositional || s.size() < 2 || s[0] != '-') {
            a.positional.push_back(s);
            continue;
        }
        if (s == "--") {
            onlyPositional = true;
            continue;
        }
        std::string name = s, value;
        bool hasValue = false;
        // Only long options split at "=": "--axes=4" gives name "--axes" and value "4", while
        // "-o=x" stays whole and so is an unknown option.
        if (auto eq = s.find('='); eq != std::string::npos && s.rfind("--", 0) == 0) {
            name = s.substr(0, eq);
            value = s.substr(eq + 1);
            hasValue = true;
        }
        if (valueOptions.count(name)) {
            if (!hasValue) {
                if (i + 1 >= args.size()) {
                    error = "option " + name + " needs a value";
                    return std::nullopt;
                }
                // The next argument is taken as the value even when it begins with "-", so "-o
                // --axes" makes "--axes" the output path.
                value = args[++i];
            }
            if (a.values.count(name)) {
                error = "option " + name + " given twice";
                return std::nullopt;
            }
            a.values[name] = value;
        } else if (flagOptions.count(name) && !hasValue) {
            a.flags.insert(name);
        } else {
            error = "unknown option " + s + " (a FILE that begins with - goes after --)";
            return std::nullopt;
        }
    }
    return a;
}

std::optional<Args> ParseFileCommand(const std::vector<std::string>& args, Io& io,
                                     const std::set<std::string>& valueOptions, int& status,
                                     const std::set<std::string>& flagOptions) {
    std::string error;
    auto a = ParseArgs(args, 1, valueOptions, flagOptions, error);
    if (!a) {
        status = UsageError(io, error);
        return std::nullopt;
    }
    if (a->positional.size() != 1) {
        status = UsageError(io, args[0] + " takes exactly one FILE");
        return std::nullopt;
    }
    // Only the text is checked here; AxesOption maps it later and must accept the same three
    // values.
    if (auto v = a->Value("--axes"); v && *v != "3" && *v != "4" && *v != "5") {
        status = UsageError(io, "--axes takes 3, 4 or 5");
        return std::nullopt;
    }
    return a;
}

int UsageError(Io& io, std::string_view error) {
    io.err << "vektrum-cli: " << error << "\n\n" << kUsage;
    return kExitUsage;
}

std::optional<OpenedFile> OpenProgram(Io& io, const std::string& path) {
    const FileBytes file = ReadWholeFile(path);
    if (!file.ok()) {
        io.err << MsgCannotRead(path, file.error) << "\n";
        return std::nullopt;
    }
    OpenedFile f = RecognizeFile(std::string_view(file.bytes));
    if (!f.ok) {
        io.err << f.message << "\n";
        return std::nullopt;
    }
    return f;
}

// Without --axes the default comes from the opened file; any other value returns false and leaves
// axes unchanged.
bool AxesOption(const Args& a, const OpenedFile& f, AxisSet& axes) {
    auto v = a.Value("--axes");
    if (!v) {
        axes = DefaultAxisSet(f);
        return true;
    }
    if (*v == "3")
        axes = AxisSet::Three;
    else if (*v == "4")
        axes = AxisSet::Four;
    else if (*v == "5")
        axes = AxisSet::Five;
    else
        return false;
    return true;
}

int WriteFile(Io& io, const std::string& path, std::string_view bytes) {
    const FileError error = WriteFileAtomically(path, bytes);
    if (error == FileError::None) return kExitOk;
    io.err << MsgCannotWrite(path, error) << "\n";
    return kExitFailure;
}

int WriteOutput(Io& io, const std::optional<std::string>& path, std::string_view bytes) {
    if (!path) {
        // The flush makes a failed write show in the stream state before success is reported.
        io.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        io.out.flush();
        if (!io.out) {
            // A failure on standard output carries no FileError, so a fixed message is printed.
            io.err << "Не могу сохранить файл\n";
            return kExitFailure;
        }
        return kExitOk;
    }
    return WriteFile(io, *path, bytes);
}

namespace {

// Shared body of both ConvertWithAxes overloads; convert's result is passed to WriteOutput as a
// string_view, so std::string and TextBuffer both fit.
template <class Convert>
int ConvertWithAxesBy(const std::vector<std::string>& args, Io& io, Convert convert) {
    int status = kExitOk;
    // Only -o and --axes are accepted, so a FILE whose name starts with "-" must come after "--".
    auto a = ParseFileCommand(args, io, {"-o", "--axes"}, status);
    if (!a) return status;
    auto f = OpenProgram(io, a->positional[0]);
    if (!f) return kExitFailure;
    AxisSet axes{};
    // The result can be ignored: ParseFileCommand already refused every value AxesOption would
    // reject.
    AxesOption(*a, *f, axes);
    return WriteOutput(io, a->Value("-o"), convert(f->text, axes));
}

}  // namespace

int ConvertWithAxes(const std::vector<std::string>& args, Io& io,
                    std::string (*convert)(std::string_view text, AxisSet axes)) {
    return ConvertWithAxesBy(args, io, convert);
}

int ConvertWithAxes(const std::vector<std::string>& args, Io& io,
                    TextBuffer (*convert)(std::string_view text, AxisSet axes)) {
    return ConvertWithAxesBy(args, io, convert);
}

}  // namespace vektrum::cli
