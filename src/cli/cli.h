// vektrum-cli: converts and lists programs from the command line.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vektrum::cli {

struct Io {
    std::ostream& out;   // standard output (binary)
    std::ostream& err;   // messages, UTF-8 (main converts to the terminal's encoding)
    std::istream& in;    // answers to questions
    bool inIsTerminal = false;
    // Where a question asked on the terminal is shown (it must appear before the answer is
    // read, so it cannot wait in `err`); null: straight to the standard error stream.
    std::ostream* prompt = nullptr;
};

// Runs one command line (without the program name); returns the exit status:
// 0 success, 1 the program's own failure, 2 a usage error.
int Run(const std::vector<std::string>& args, Io& io);

}  // namespace vektrum::cli
