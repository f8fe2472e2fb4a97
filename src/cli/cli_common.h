// What the commands of vektrum-cli share: option parsing, opening a file as the program
// does, and writing the output.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "core/formats/open_file.h"
#include "core/formats/text_buffer.h"

namespace vektrum::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

extern const char* const kUsage;

struct Args {
    std::map<std::string, std::string> values;  // "--axes" -> "4"
    std::set<std::string> flags;                // "--yes"
    std::vector<std::string> positional;

    std::optional<std::string> Value(const std::string& name) const;
    bool Flag(const std::string& name) const { return flags.count(name) != 0; }
};

// Splits the arguments of one command. `valueOptions` take a value ("-o OUT", "--axes 4" or
// "--axes=4"), `flagOptions` take none. On a usage error returns nullopt and sets `error`.
std::optional<Args> ParseArgs(const std::vector<std::string>& args, std::size_t first,
                              const std::set<std::string>& valueOptions,
                              const std::set<std::string>& flagOptions, std::string& error);

// Splits the arguments of a command that takes exactly one FILE; "--axes", when among the
// value options, must be 3, 4 or 5. On a usage error prints it, sets `status` and returns nullopt.
std::optional<Args> ParseFileCommand(const std::vector<std::string>& args, Io& io,
                                     const std::set<std::string>& valueOptions, int& status,
                                     const std::set<std::string>& flagOptions = {});

// Prints the usage error with the usage text; returns kExitUsage.
int UsageError(Io& io, std::string_view error);

// Opens FILE as the program does: reads it and recognises it. On failure prints the
// program's message and returns nullopt.
std::optional<OpenedFile> OpenProgram(Io& io, const std::string& path);

// "--axes 3|4|5", or the program's default for the opened file. False on a bad value.
bool AxesOption(const Args& a, const OpenedFile& f, AxisSet& axes);

// Writes the output: to standard output, or atomically to `path` (a failed write leaves
// an existing file untouched). Returns an exit status.
int WriteOutput(Io& io, const std::optional<std::string>& path, std::string_view bytes);
// Writes a file atomically; on failure (the old file stays) prints why. Returns an exit status.
int WriteFile(Io& io, const std::string& path, std::string_view bytes);

// A command "NAME [--axes 3|4|5] [-o OUT] FILE" that writes what `convert` makes of FILE's
// program text with that axis set.
int ConvertWithAxes(const std::vector<std::string>& args, Io& io,
                    std::string (*convert)(std::string_view text, AxisSet axes));
int ConvertWithAxes(const std::vector<std::string>& args, Io& io,
                    TextBuffer (*convert)(std::string_view text, AxisSet axes));

int CmdText(const std::vector<std::string>& args, Io& io);
int CmdCode(const std::vector<std::string>& args, Io& io);
int CmdHex(const std::vector<std::string>& args, Io& io);
int CmdDnc(const std::vector<std::string>& args, Io& io);
int CmdImportIso(const std::vector<std::string>& args, Io& io);
int CmdImportGcode(const std::vector<std::string>& args, Io& io);
int CmdInfo(const std::vector<std::string>& args, Io& io);
int CmdCheck(const std::vector<std::string>& args, Io& io);
int CmdPlot(const std::vector<std::string>& args, Io& io);

}  // namespace vektrum::cli
