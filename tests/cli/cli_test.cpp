#include "cli_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using namespace cli_test;

const char* vektrum_header() { return "          X       Y       Z       A       B    +/-    f    p   k\r\n"; }

TEST(CliTextCode, WorkedExampleBothWays) {
    const Result text = RunCli({"text", Data("example3.nc")});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out, Slurp(Data("example3.tnc")));

    const Result code = RunCli({"code", "--axes", "3", Data("example3.tnc")});
    EXPECT_EQ(code.status, 0) << code.err;
    EXPECT_EQ(code.out, Slurp(Data("example3.nc")));
    EXPECT_EQ(code.out.size(), 20u);
}

TEST(CliTextCode, DefaultAxesFollowTheOpenedFile) {
    // A text file whose blocks have three axes gives 19-byte frames; a code file keeps its own.
    EXPECT_EQ(RunCli({"code", Data("example3.tnc")}).out.size(), 20u);
    EXPECT_EQ(RunCli({"code", Data("example3.nc")}).out.size(), 20u);
    EXPECT_EQ(RunCli({"code", "--axes=4", Data("example3.nc")}).out.size(), 25u);
}

TEST(CliTextCode, OutputFileIsWrittenAtomically) {
    TempDir dir;
    const std::string out = dir / "out.nc";
    EXPECT_EQ(RunCli({"code", "-o", out, Data("example3.tnc")}).status, 0);
    EXPECT_EQ(Slurp(out), Slurp(Data("example3.nc")));
    // A failed conversion leaves the existing file as it was.
    const std::string bad = dir / "bad.txt";
    std::ofstream(bad) << "no line end";
    const Result r = RunCli({"code", "-o", out, bad});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Slurp(out), Slurp(Data("example3.nc")));
    // A directory that does not exist: failure, nothing written.
    EXPECT_EQ(RunCli({"text", "-o", dir / "none/x.tnc", Data("example3.nc")}).status, 1);
}

TEST(CliTextCode, BadInputGivesTheMessage) {
    TempDir dir;
    const std::string example = Slurp(Data("example3.nc"));
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"lead_byte_alone", "\x10"},
        {"truncated_code_file", example.substr(0, 12)},
        {"nul_bytes_only", std::string(100, '\0')},
        {"huge_line_without_lf", std::string(3'000'000, '7')},
        {"random_bytes", "\x8f\x01\xff\n\xfe\x7f\x10\x11\x00\x9c"},
        {"text_cut_inside_a_block", std::string(vektrum_header()) + "1       +0012   -0003"},
    };
    for (const auto& c : cases) {
        const std::string path = dir / c.name;
        std::ofstream(path, std::ios::binary) << c.bytes;
        for (const char* cmd : {"text", "code"}) {
            const Result r = RunCli({cmd, path});
            EXPECT_EQ(r.status, 1) << c.name << " " << cmd;
            EXPECT_NE(r.err.find("ни текстовым файлом, ни файлом в коде ДЛК-9"), std::string::npos) << c.name;
            EXPECT_TRUE(r.out.empty()) << c.name;
        }
    }
}

TEST(CliTextCode, FailuresAndUsage) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* err;  // part of the message
    } cases[] = {
        {"missing_file", {"text", "/nonexistent/p.tnc"}, 1, "Не могу открыть файл '/nonexistent/p.tnc'."},
        {"neither_text_nor_code", {"text", Data("../cli_test.cpp")}, 1, "ни текстовым файлом, ни файлом в коде ДЛК-9"},
        {"no_command", {}, 2, "Usage:"},
        {"unknown_command", {"frobnicate"}, 2, "Usage:"},
        {"no_file", {"text"}, 2, "Usage:"},
        {"two_files", {"text", "a", "b"}, 2, "Usage:"},
        {"bad_axes", {"code", "--axes", "6", Data("example3.tnc")}, 2, "--axes"},
        {"unknown_option", {"code", "--fast", Data("example3.tnc")}, 2, "--fast"},
        {"option_without_value", {"code", Data("example3.tnc"), "-o"}, 2, "-o"},
    };
    for (const auto& c : cases) {
        const Result r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
    }
    const Result help = RunCli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("vektrum-cli text"), std::string::npos);
}

}  // namespace
