// vektrum-cli info | check | plot
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "cli/cli_common.h"
#include "core/document/program_check.h"
#include "core/document/program_facts.h"
#include "core/document/toolpath.h"

namespace vektrum::cli {
namespace {

// The shortest decimal form that reads back as the same double.
std::string Number(double v) {
    char buf[64];
    // With no precision given, std::to_chars writes the shortest form that reads back exactly and
    // no terminating NUL, so the string is built from the range up to r.ptr.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string JsonString(std::string_view s) {
    std::string out = "\"";
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// "2 мин 10.5 с" style: minutes and seconds of a run time.
std::string MinutesSeconds(double s) {
    // Whole minutes by floor, the rest as seconds with one decimal: 130.5 s gives minutes 2 and
    // 130.5 - 120 = 10.5, printed "2 мин 10.5 с".
    const double minutes = std::floor(s / 60);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f мин %.1f с", minutes, s - minutes * 60);
    return buf;
}

// The program of FILE and the axis set of --axes (or the file's own); nullopt after the
// message, with `status` set.
struct Opened {
    OpenedFile file;
    AxisSet axes = AxisSet::Three;
};
// The status is touched only on failure; on success the axes start as Three and AxesOption may
// replace them.
std::optional<Opened> Open(const Args& a, Io& io, int& status) {
    auto f = OpenProgram(io, a.positional[0]);
    if (!f) {
        status = kExitFailure;
        return std::nullopt;
    }
    Opened o{std::move(*f)};
    AxesOption(a, o.file, o.axes);
    return o;
}

std::string InfoText(const ProgramFacts& f) {
    // Only the first n axis letters, travel entries and extents are printed, so a three-axis
    // program shows X, Y and Z alone.
    const int n = AxisCount(f.axes);
    std::string out;
    out += "Кадров: " + std::to_string(f.blocks) + "\n";
    out += "Координаты: " + std::string(kAxisLetters, static_cast<std::size_t>(n)) + "\n";
    out += "Записей DNC: " + std::to_string(f.records) + "\n";
    char buf[64];
    // The run time appears twice: seconds with three decimals, then the same value as minutes and
    // seconds.
    std::snprintf(buf, sizeof buf, "%.3f", f.runSeconds);
    out += "Время отработки: " + std::string(buf) + " с (" + MinutesSeconds(f.runSeconds) + ")\n";
    out += "Путь по координатам:\n";
    for (int a = 0; a < n; ++a)
        out += std::string("  ") + kAxisLetters[a] + ": " +
               std::to_string(f.travel[static_cast<std::size_t>(a)]) + "\n";
    out += "Пределы положения:\n";
    for (int a = 0; a < n; ++a) {
        const AxisExtent& e = f.extent[static_cast<std::size_t>(a)];
        out += std::string("  ") + kAxisLetters[a] + ": от " + std::to_string(e.min) + " до " +
               std::to_string(e.max) + "\n";
    }
    return out;
}

std::string InfoJson(const ProgramFacts& f) {
    const int n = AxisCount(f.axes);
    std::string travel, extent;
    for (int a = 0; a < n; ++a) {
        const auto i = static_cast<std::size_t>(a);
        // Every key after the first gets a leading ", ", so the joined pairs form valid object
        // members: "X": …, "Y": …, "Z": … for three axes.
        const std::string key = std::string(a ? ", " : "") + "\"" + kAxisLetters[a] + "\": ";
        travel += key + std::to_string(f.travel[i]);
        extent += key + "[" + std::to_string(f.extent[i].min) + ", " + std::to_string(f.extent[i].max) + "]";
    }
    // The run time goes through Number rather than a fixed format, so a JSON reader gets back the
    // exact double.
    return "{\"blocks\": " + std::to_string(f.blocks) + ", \"axes\": " + std::to_string(n) +
           ", \"records\": " + std::to_string(f.records) + ", \"run_time_s\": " + Number(f.runSeconds) +
           ", \"travel\": {" + travel + "}, \"extent\": {" + extent + "}}\n";
}

}  // namespace

int CmdInfo(const std::vector<std::string>& args, Io& io) {
    int status = kExitOk;
    // On a parse failure `status` holds the exit code to return; "--axes" takes a value, "--json"
    // is a flag.
    auto a = ParseFileCommand(args, io, {"--axes"}, status, {"--json"});
    if (!a) return status;
    auto o = Open(*a, io, status);
    if (!o) return status;
    const ProgramFacts facts = ComputeProgramFacts(o->file.text, o->axes);
    // Once the file has opened, info always succeeds.
    io.out << (a->Flag("--json") ? InfoJson(facts) : InfoText(facts));
    return kExitOk;
}

int CmdCheck(const std::vector<std::string>& args, Io& io) {
    int status = kExitOk;
    auto a = ParseFileCommand(args, io, {"--axes"}, status, {"--json"});
    if (!a) return status;
    auto o = Open(*a, io, status);
    if (!o) return status;
    const std::vector<ProgramProblem> problems = CheckProgram(o->file.text, o->axes);
    std::string out;
    if (a->Flag("--json")) {
        out = "[";
        for (std::size_t i = 0; i < problems.size(); ++i) {
            const ProgramProblem& p = problems[i];
            // Objects after the first are preceded by ",\n ", which prints one problem per line;
            // the message is escaped through JsonString.
            out += std::string(i ? ",\n " : "") + "{\"block\": " + std::to_string(p.block) +
                   ", \"kind\": \"" + ProblemKindName(p.kind) +
                   "\", \"message\": " + JsonString(p.Message()) + "}";
        }
        out += "]\n";
    } else {
        for (const ProgramProblem& p : problems)
            out += "кадр " + std::to_string(p.block) + ": " + p.Message() + "\n";
    }
    io.out << out;
    // The exit status reports the check itself: failure whenever any problem was found. An empty
    // list prints "[]" in JSON mode and nothing in text mode.
    return problems.empty() ? kExitOk : kExitFailure;
}

int CmdPlot(const std::vector<std::string>& args, Io& io) {
    int status = kExitOk;
    auto a = ParseFileCommand(args, io, {"--plane", "-o"}, status);
    if (!a) return status;
    // XY unless --plane is given; a bad plane is a usage error before the file is opened.
    Plane plane = Plane::XY;
    if (auto v = a->Value("--plane")) {
        const auto p = ParsePlane(*v);
        if (!p) return UsageError(io, "--plane takes XY, XZ or YZ");
        plane = *p;
    }
    auto o = Open(*a, io, status);
    if (!o) return status;
    // The toolpath of the text and axes is drawn as SVG in the chosen plane and handed to
    // WriteOutput with the -o value, if any.
    return WriteOutput(io, a->Value("-o"), WriteToolpathSvg(Toolpath(o->file.text, o->axes), plane));
}

}  // namespace vektrum::cli
