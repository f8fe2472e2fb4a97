// The whole ISO import on arbitrary bytes. The first six bytes pick the three parameters
// within their bounds (J up to A) and the answer to the maximum-frequency question; the rest
// is the ISO program. No crash, no hang, and no temporary file left behind, whatever the
// outcome; a successful import gives a code file that is a lead byte and whole frames.
#include "core/formats/code_file.h"
#include "core/iso/import_driver.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A private directory for the program file and, as TMPDIR, for the import's temporary files.
struct Workspace {
    fs::path dir, tmp, program;
    Workspace() {
        char tmpl[] = "/tmp/fuzz-iso-import-XXXXXX";
        if (!::mkdtemp(tmpl)) std::abort();
        dir = tmpl;
        tmp = dir / "tmp";
        program = dir / "program.iso";
        fs::create_directory(tmp);
        ::setenv("TMPDIR", tmp.c_str(), 1);
    }
};

double Pick(const std::uint8_t* d, double lo, double hi) { return lo + (d[0] | d[1] << 8) / 65535.0 * (hi - lo); }

std::string Text(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Workspace ws;
    if (size < 6 || size > 16384) return 0;
    const double a = Pick(data, 0.17, 8333);
    const vektrum::iso::ImportParamTexts params{Text(a), Text(Pick(data + 2, 0.1, 4)), Text(Pick(data + 4, 0.17, a))};
    {
        std::ofstream f(ws.program, std::ios::binary);
        f.write(reinterpret_cast<const char*>(data + 6), static_cast<std::streamsize>(size - 6));
    }
    vektrum::iso::FixedAnswer answer((data[5] & 1) != 0);
    const vektrum::iso::ImportResult r = vektrum::iso::ImportIso(ws.program.string(), params, answer, {true});
    if (!fs::is_empty(ws.tmp)) std::abort();
    if (r.ok()) {
        if (r.codeFile.empty() || r.codeFile[0] != '\x10' || (r.codeFile.size() - 1) % 24 != 0) std::abort();
        (void)vektrum::ReadIsoCodeFile(std::string_view(r.codeFile));
    } else if (r.message.empty() && r.failure != vektrum::iso::ImportFailure::Declined) {
        std::abort();
    }
    return 0;
}
