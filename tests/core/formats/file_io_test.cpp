// Whole files in and out: what reading refuses at once, and what the atomic writer keeps.
#include "core/formats/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "core/formats/open_file.h"

namespace vektrum {
namespace {

namespace fs = std::filesystem;

class FileIo : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vektrum-file-io-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        ::chmod(dir_.c_str(), 0700);
        fs::remove_all(dir_);
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    std::string Put(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    static std::string Get(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    // The names in the folder: a leftover temporary file shows here.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
        return names;
    }
    static mode_t Mode(const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 07777;
    }

    std::string dir_;
};

// Each of these fails at once with its reason, without blocking on a FIFO or reading a device
// or a huge file.
TEST_F(FileIo, ReadingRefusesWhatIsNoProgramFile) {
    const struct {
        const char* name;
        std::function<std::string()> make;
        FileError error;
    } rows[] = {
        {"missing", [&] { return Path("none.tnc"); }, FileError::NotFound},
        {"folder_on_the_way_is_a_file", [&] { return Put("f", "x") + "/x.tnc"; }, FileError::NotFound},
        {"folder", [&] { return dir_; }, FileError::NotRegularFile},
        {"fifo",
         [&] {
             ::mkfifo(Path("fifo").c_str(), 0600);
             return Path("fifo");
         },
         FileError::NotRegularFile},
        {"dev_zero", [] { return std::string("/dev/zero"); }, FileError::NotRegularFile},
        {"dev_urandom", [] { return std::string("/dev/urandom"); }, FileError::NotRegularFile},
        {"sparse_above_limit",
         [&] {
             const std::string p = Put("huge.tnc", "");
             EXPECT_EQ(::truncate(p.c_str(), static_cast<off_t>(kMaxFileSize + 1)), 0);
             return p;
         },
         FileError::TooLarge},
        {"link_to_fifo",
         [&] {
             ::mkfifo(Path("fifo2").c_str(), 0600);
             ::symlink(Path("fifo2").c_str(), Path("link").c_str());
             return Path("link");
         },
         FileError::NotRegularFile},
        {"dangling_link",
         [&] {
             ::symlink(Path("gone").c_str(), Path("dangling").c_str());
             return Path("dangling");
         },
         FileError::NotFound},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = row.make();
        const FileBytes r = ReadWholeFile(path);
        EXPECT_EQ(r.error, row.error);
        EXPECT_TRUE(r.bytes.empty());
        // The look before an import gives the same answer without reading.
        EXPECT_EQ(ProbeReadableFile(path), row.error);
    }
}

TEST_F(FileIo, ReadingGivesTheWholeFileUpToTheLimit) {
    const std::string bytes = std::string("\x10\0\r\n", 4) + std::string(200'000, '7');
    const std::string path = Put("p.nc", bytes);
    EXPECT_EQ(ReadWholeFile(path).bytes, bytes);
    EXPECT_TRUE(ReadWholeFile(Put("empty", "")).ok());
    EXPECT_EQ(ReadWholeFile(path, bytes.size()).bytes, bytes);
    EXPECT_EQ(ReadWholeFile(path, bytes.size() - 1).error, FileError::TooLarge);
    EXPECT_EQ(ProbeReadableFile(path), FileError::None);
    EXPECT_EQ(ProbeReadableFile(path, bytes.size() - 1), FileError::TooLarge);
    ::symlink(path.c_str(), Path("link.nc").c_str());
    EXPECT_EQ(ReadWholeFile(Path("link.nc")).bytes, bytes);
    if (::geteuid() != 0) {  // the superuser reads anything
        ::chmod(path.c_str(), 0200);
        EXPECT_EQ(ReadWholeFile(path).error, FileError::NoAccess);
    }
}

TEST_F(FileIo, MessagesSayWhyAFileCannotBeRead) {
    EXPECT_EQ(MsgCannotRead("/a/p.tnc", FileError::NotFound), MsgCannotOpen("/a/p.tnc"));
    EXPECT_EQ(MsgCannotRead("/dev/zero", FileError::NotRegularFile),
              "Не могу открыть файл '/dev/zero': это не файл, а папка, канал или устройство.");
    EXPECT_EQ(MsgCannotRead("/a/big.nc", FileError::TooLarge),
              "Не могу открыть файл '/a/big.nc': он больше 1 ГБ, программ такого размера не бывает.");
    EXPECT_EQ(MsgCannotWrite("/a/p.tnc", FileError::WriteFailed), "Не могу сохранить файл '/a/p.tnc'.");
}

TEST_F(FileIo, WritingReplacesTheFileAndKeepsItsPermissions) {
    const std::string path = Put("p.tnc", "old");
    ::chmod(path.c_str(), 0640);
    ASSERT_EQ(WriteFileAtomically(path, "new bytes"), FileError::None);
    EXPECT_EQ(Get(path), "new bytes");
    EXPECT_EQ(Mode(path), 0640u);
    // A new file gets the usual permissions.
    const mode_t mask = ::umask(022);
    ASSERT_EQ(WriteFileAtomically(Path("fresh.nc"), ""), FileError::None);
    ::umask(mask);
    EXPECT_EQ(Get(Path("fresh.nc")), "");
    EXPECT_EQ(Mode(Path("fresh.nc")), 0644u);
    EXPECT_EQ(Names(), (std::set<std::string>{"fresh.nc", "p.tnc"}));
}

// A symbolic link is written through: the link stays and its target gets the bytes, also when
// the link is relative and points into another folder, or at a file not there yet.
TEST_F(FileIo, WritingFollowsSymbolicLinks) {
    fs::create_directory(Path("real"));
    const std::string target = Put("real/p.tnc", "old");
    ASSERT_EQ(::symlink("real/p.tnc", Path("link.tnc").c_str()), 0);
    ASSERT_EQ(::symlink("link.tnc", Path("link2.tnc").c_str()), 0);
    ASSERT_EQ(WriteFileAtomically(Path("link2.tnc"), "through two links"), FileError::None);
    EXPECT_TRUE(fs::is_symlink(Path("link.tnc")));
    EXPECT_TRUE(fs::is_symlink(Path("link2.tnc")));
    EXPECT_EQ(Get(target), "through two links");

    ASSERT_EQ(::symlink("real/later.tnc", Path("ahead.tnc").c_str()), 0);
    ASSERT_EQ(WriteFileAtomically(Path("ahead.tnc"), "made"), FileError::None);
    EXPECT_TRUE(fs::is_symlink(Path("ahead.tnc")));
    EXPECT_EQ(Get(Path("real/later.tnc")), "made");
    EXPECT_EQ(Names(), (std::set<std::string>{"ahead.tnc", "link.tnc", "link2.tnc", "real"}));
}

// Failures leave the old file (or nothing) and no temporary file.
TEST_F(FileIo, WritingFailuresKeepTheOldFile) {
    const std::string readOnly = Put("ro.tnc", "keep me");
    ::chmod(readOnly.c_str(), 0444);
    const struct {
        const char* name;
        std::string path;
        FileError error;
    } rows[] = {
        {"read_only_file", readOnly, FileError::NoAccess},
        {"folder", Path(""), FileError::NotRegularFile},
        {"missing_folder", Path("none/p.tnc"), FileError::NotFound},
        {"device", "/dev/null", FileError::NotRegularFile},
        {"empty_name", "", FileError::NotFound},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WriteFileAtomically(row.path, "new"), row.error);
    }
    EXPECT_EQ(Get(readOnly), "keep me");
    EXPECT_EQ(Mode(readOnly), 0444u);
    EXPECT_EQ(Names(), std::set<std::string>{"ro.tnc"});
}

// A writer killed in the middle of writing leaves the old file as it was and no temporary file:
// the bytes go into a file without a name. The kill comes from the file size limit, at a
// known point of the writing.
TEST_F(FileIo, KilledWriterLeavesNothingBehind) {
    const int probe = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0) GTEST_SKIP() << "no unnamed files on this file system";
    ::close(probe);
    const std::string path = Put("p.tnc", "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const rlimit small{1 << 16, 1 << 16};
        ::setrlimit(RLIMIT_FSIZE, &small);
        ::signal(SIGXFSZ, SIG_DFL);
        WriteFileAtomically(path, std::string(1 << 20, '7'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was not stopped";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(Get(path), "old");
    EXPECT_EQ(Names(), std::set<std::string>{"p.tnc"});
}

}  // namespace
}  // namespace vektrum
