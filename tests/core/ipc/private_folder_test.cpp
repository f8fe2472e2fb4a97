// Where the program's socket may live: only in a folder of the user's own that nobody else can
// enter; anything else in that place means no socket at all.
#include "core/ipc/private_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace vektrum::ipc {
namespace {

namespace fs = std::filesystem;

class PrivateFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vektrum-folder-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        tmp_ = tmpl;
        ::chmod(tmp_.c_str(), 01777);  // shared like /tmp
        uid_ = ::getuid();
        own_ = tmp_ + "/vektrum-" + std::to_string(uid_);
    }
    void TearDown() override { fs::remove_all(tmp_); }
    std::string Made(const std::string& name, mode_t mode) const {
        const std::string p = tmp_ + "/" + name;
        ::mkdir(p.c_str(), 0700);
        ::chmod(p.c_str(), mode);
        return p;
    }

    std::string tmp_;
    std::string own_;
    uid_t uid_ = 0;
};

TEST_F(PrivateFolder, WithoutRuntimeFolderOneOfTheUsersOwnIsMade) {
    for (const char* runtime : {static_cast<const char*>(nullptr), "", "relative/run"}) {
        SCOPED_TRACE(runtime ? runtime : "unset");
        EXPECT_EQ(PrivateRuntimeFolder(runtime, tmp_.c_str(), uid_), own_);
        struct stat st {};
        ASSERT_EQ(::lstat(own_.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, uid_);
    }
}

TEST_F(PrivateFolder, APrivateRuntimeFolderIsUsedAsItIs) {
    const std::string run = Made("run", 0700);
    EXPECT_EQ(PrivateRuntimeFolder(run.c_str(), tmp_.c_str(), uid_), run);
    EXPECT_FALSE(fs::exists(own_));
    // One open to others is passed over for a folder of the user's own.
    const std::string open = Made("open-run", 0755);
    EXPECT_EQ(PrivateRuntimeFolder(open.c_str(), tmp_.c_str(), uid_), own_);
}

// Whatever another user (or a mistake) left in the folder's place is not used, and not
// changed: the program then runs without a socket.
TEST_F(PrivateFolder, AnythingElseInItsPlaceIsRefused) {
    const struct {
        const char* name;
        std::function<void()> make;
        uid_t uid;
    } rows[] = {
        {"open_to_others", [&] { Made("vektrum-" + std::to_string(uid_), 0777); }, uid_},
        {"group_may_read", [&] { Made("vektrum-" + std::to_string(uid_), 0750); }, uid_},
        {"link_to_a_private_folder", [&] { ::symlink(Made("elsewhere", 0700).c_str(), own_.c_str()); }, uid_},
        {"plain_file", [&] { ::close(::creat(own_.c_str(), 0600)); }, uid_},
        // Another user's folder: the same folder seen by a user who does not own it.
        {"another_users_folder", [&] { Made("vektrum-" + std::to_string(uid_ + 1), 0700); }, uid_ + 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(own_);
        fs::remove_all(tmp_ + "/vektrum-" + std::to_string(uid_ + 1));
        row.make();
        EXPECT_EQ(PrivateRuntimeFolder(nullptr, tmp_.c_str(), row.uid), "");
    }
    // A hostile folder is left as it was.
    struct stat st {};
    fs::remove_all(own_);
    Made("vektrum-" + std::to_string(uid_), 0777);
    EXPECT_EQ(PrivateRuntimeFolder(nullptr, tmp_.c_str(), uid_), "");
    ASSERT_EQ(::lstat(own_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0777u);
}

}  // namespace
}  // namespace vektrum::ipc
