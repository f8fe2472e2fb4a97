#include "cli/cli_common.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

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
    "  vektrum-cli --help\n"
    "\n"
    "FILE is recognised by its content: a code file first, then a program text.\n"
    "Output goes to standard output unless -o is given.\n"
    "Exit status: 0 success, 1 failure, 2 usage error.\n";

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
            error = "unknown option " + s;
            return std::nullopt;
        }
    }
    return a;
}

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

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

std::optional<OpenedFile> OpenProgram(Io& io, const std::string& path) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        io.err << MsgCannotOpen(path) << "\n";
        return std::nullopt;
    }
    OpenedFile f = RecognizeFile(std::string_view(bytes));
    if (!f.ok) {
        io.err << f.message << "\n";
        return std::nullopt;
    }
    return f;
}

bool AxesOption(const Args& a, const OpenedFile& f, AxisSet& axes) {
    auto v = a.Value("--axes");
    if (!v) {
        axes = DefaultAxisSet(f);
        return true;
    }
    if (*v == "3") axes = AxisSet::Three;
    else if (*v == "4") axes = AxisSet::Four;
    else if (*v == "5") axes = AxisSet::Five;
    else return false;
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
    std::string dir = ".";
    if (auto slash = path.rfind('/'); slash != std::string::npos) dir = slash == 0 ? "/" : path.substr(0, slash);
    std::string tmpl = dir + "/.vektrum-XXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return false;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // Keep the permissions an existing file has; a new file gets the usual ones.
    struct stat st {};
    mode_t mode = 0666;
    if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
    else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    ok = ok && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(tmpl.c_str(), path.c_str()) == 0) return true;
    ::unlink(tmpl.c_str());
    return false;
}

int WriteOutput(Io& io, const std::optional<std::string>& path, std::string_view bytes) {
    if (!path) {
        io.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        io.out.flush();
        if (!io.out) {
            io.err << "Не могу сохранить файл\n";
            return kExitFailure;
        }
        return kExitOk;
    }
    if (!WriteFileAtomically(*path, bytes)) {
        io.err << "Не могу сохранить файл '" << *path << "'.\n";
        return kExitFailure;
    }
    return kExitOk;
}

int ConvertWithAxes(const std::vector<std::string>& args, Io& io,
                    std::string (*convert)(std::string_view text, AxisSet axes)) {
    int status = kExitOk;
    auto a = ParseFileCommand(args, io, {"-o", "--axes"}, status);
    if (!a) return status;
    auto f = OpenProgram(io, a->positional[0]);
    if (!f) return kExitFailure;
    AxisSet axes{};
    AxesOption(*a, *f, axes);
    return WriteOutput(io, a->Value("-o"), convert(f->text, axes));
}

}  // namespace vektrum::cli
