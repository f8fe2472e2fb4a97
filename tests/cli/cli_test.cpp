/*
 * Checks the text and code conversions and the rules every command shares. These rules are: -o
 * writes completely or not at all, follows links and keeps permissions. A path that is not a
 * regular file, or is over 1 GB, is refused before it is read. A FILE starting with "-" goes after
 * "--". Input that is neither format gets one message. Each test runs the CLI in-process and
 * checks the exit status (0 for success, 1 for failure, 2 for a usage error) and the streams.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli_test_util.h"

namespace {

namespace fs = std::filesystem;

using namespace cli_test;

// The header line of a text program with its CR LF; it is used to build a text that is cut inside
// its first block.
const char* vektrum_header() { return "          X       Y       Z       A       B    +/-    f    p   k\r\n"; }

// text and code must undo each other on the worked example: each output equals the other fixture,
// and the code file is 20 bytes.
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
    // --axes=4 overrides the axis count of a code file, giving 25 bytes instead of 20.
    EXPECT_EQ(RunCli({"code", "--axes=4", Data("example3.nc")}).out.size(), 25u);
}

// The first run writes a good file. A later conversion that fails must leave that file exactly as
// it was.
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

// A path that is no program file fails at once with its reason, in every command that reads
// one: nothing blocks on a FIFO or reads a device or a huge file.
TEST(CliTextCode, WhatIsNotAProgramFileIsRefusedAtOnce) {
    TempDir dir;
    const std::string fifo = dir / "fifo.tnc";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = dir / "huge.nc";
    std::ofstream(huge).close();
    // 2 << 30 bytes is 2 GiB, above the 1 GB limit that the expected message names.
    fs::resize_file(huge, std::uintmax_t{2} << 30);  // sparse: no disk space taken
    const std::string notAFile = "это не файл, а папка, канал или устройство";
    const struct {
        const char* name;
        std::string path;
        std::string err;
    } rows[] = {
        {"folder", dir.path().string(), notAFile}, {"fifo", fifo, notAFile},
        {"dev_zero", "/dev/zero", notAFile},       {"dev_urandom", "/dev/urandom", notAFile},
        {"sparse_2_gib", huge, "он больше 1 ГБ"},
    };
    // Each row is fed to every command that reads a program: 5 rows by 4 commands makes 20 runs.
    // dnc and import-iso get their required options, so that only the file can be the cause of
    // failure.
    const std::vector<std::string> commands[] = {
        {"text"},
        {"code"},
        {"dnc", "--axis", "X"},
        {"import-iso", "--max-freq", "1000", "--brake-time", "1", "--max-jump", "100"},
    };
    for (const auto& row : rows) {
        // args is copied on each round, so the pushed path does not pile up from one row to the
        // next.
        for (std::vector<std::string> args : commands) {
            SCOPED_TRACE(std::string(row.name) + " " + args[0]);
            args.push_back(row.path);
            const Result r = RunCli(args);
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("Не могу открыть файл '" + row.path + "': " + row.err), std::string::npos)
                << r.err;
            EXPECT_TRUE(r.out.empty());
        }
    }
}

// -o writes as the program's save does: through a symbolic link to its target, never onto a
// read-only file, keeping the target's permissions.
TEST(CliTextCode, OutputFileFollowsLinksAndRespectsPermissions) {
    TempDir dir;
    fs::create_directory(dir / "real");
    const std::string target = dir / "real/out.nc";
    std::ofstream(target) << "old";
    fs::permissions(target, fs::perms(0640));
    fs::create_symlink("real/out.nc", dir / "link.nc");
    ASSERT_EQ(RunCli({"code", "-o", dir / "link.nc", Data("example3.tnc")}).status, 0);
    EXPECT_TRUE(fs::is_symlink(dir / "link.nc"));
    EXPECT_EQ(Slurp(target), Slurp(Data("example3.nc")));
    // The target's mode 0640 must survive the write.
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));

    const std::string readOnly = dir / "ro.tnc";
    std::ofstream(readOnly) << "keep";
    fs::permissions(readOnly, fs::perms(0444));
    const Result r = RunCli({"text", "-o", readOnly, Data("example3.nc")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Не могу сохранить файл '" + readOnly + "': нет права записи"), std::string::npos)
        << r.err;
    EXPECT_EQ(Slurp(readOnly), "keep");
    // After the refused write the folder must hold only the three entries made here, with no
    // leftover temporary file.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"link.nc", "real", "ro.tnc"}));
}

// A file whose name begins with "-" is given after "--"; without it the message says so.
TEST(CliTextCode, FileNamedLikeAnOption) {
    TempDir dir;
    // The file is made and named relative to the temporary folder, so the working folder is
    // switched there and restored before any check runs.
    const fs::path was = fs::current_path();
    fs::current_path(dir.path());
    std::ofstream("-leading.nc", std::ios::binary) << Slurp(Data("example3.nc"));
    const Result plain = RunCli({"text", "-leading.nc"});
    const Result afterDashes = RunCli({"text", "--", "-leading.nc"});
    // "-out.tnc" is taken as the value of -o; only the FILE argument needs "--".
    const Result output = RunCli({"text", "-o", "-out.tnc", "--", "-leading.nc"});
    fs::current_path(was);
    EXPECT_EQ(plain.status, 2);
    EXPECT_NE(plain.err.find("unknown option -leading.nc (a FILE that begins with - goes after --)"),
              std::string::npos)
        << plain.err;
    EXPECT_EQ(afterDashes.status, 0) << afterDashes.err;
    EXPECT_EQ(afterDashes.out, Slurp(Data("example3.tnc")));
    EXPECT_EQ(output.status, 0) << output.err;
    EXPECT_EQ(Slurp(dir / "-out.tnc"), Slurp(Data("example3.tnc")));
    EXPECT_NE(RunCli({"--help"}).out.find("vektrum-cli text -- -prog.tnc"), std::string::npos);
}

// Each byte pattern is written to a file and fed to both text and code. Every run must fail with
// the detection message and print nothing to stdout.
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

// Each case checks its status and a part of stderr. neither_text_nor_code uses this test source
// itself as input, reached through the data folder. --help alone exits 0 with the usage on stdout.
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
