// What the vektrum-cli tests share: running a command in-process, fixtures, a temporary folder.
#pragma once

#include "cli/cli.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace cli_test {

// The outcome of one command: its exit status and the text it wrote to stdout, to stderr and to
// the prompt stream.
struct Result {
    int status;
    std::string out, err, prompt;
};

// Runs the command in this process with string streams in place of the console. input supplies
// answers to questions, terminal says whether questions may be asked, and prompt text is collected
// apart from stderr.
inline Result RunCli(const std::vector<std::string>& args, const std::string& input = "", bool terminal = false) {
    std::ostringstream out, err, prompt;
    std::istringstream in(input);
    vektrum::cli::Io io{out, err, in, terminal};
    io.prompt = &prompt;
    const int status = vektrum::cli::Run(args, io);
    return {status, out.str(), err.str(), prompt.str()};
}

inline std::string Data(const std::string& name) { return std::string(VEKTRUM_TEST_DATA) + "/" + name; }

// Reads a whole file as raw bytes; a file that cannot be opened reads as an empty string.
inline std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A fresh folder under /tmp, made by mkdtemp and removed with all its contents on destruction. It
// cannot be copied, so the removal happens once. operator/ returns a std::string that can go
// straight into an argument list.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/vektrum-cli-test-XXXXXX";
        path_ = ::mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace cli_test
