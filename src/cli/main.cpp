// vektrum-cli: the program's conversions and listings from the command line.
#include "cli/cli.h"

#include <clocale>
#include <iconv.h>
#include <iostream>
#include <langinfo.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Messages are UTF-8; a terminal with another single-byte encoding gets them converted.
std::string ToTerminal(const std::string& utf8) {
    const char* codeset = nl_langinfo(CODESET);
    std::string cs = codeset ? codeset : "";
    if (cs.empty() || cs == "UTF-8" || cs == "utf8" || cs == "ANSI_X3.4-1968") return utf8;
    iconv_t cd = iconv_open((cs + "//TRANSLIT").c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
    std::string out(utf8.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* o = out.data();
    std::size_t outLeft = out.size();
    const std::size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1)) return utf8;
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::ostringstream err;
    vektrum::cli::Io io{std::cout, err, std::cin, ::isatty(0) != 0};
    // Questions asked on a terminal must show before the answer is read.
    if (io.inIsTerminal) std::cin.tie(&std::cerr);
    const int status = vektrum::cli::Run(args, io);
    std::cout.flush();
    std::cerr << ToTerminal(err.str());
    return status;
}
