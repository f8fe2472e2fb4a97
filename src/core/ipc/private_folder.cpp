/*
 * Checks socket folders with lstat, so a symbolic link is judged as a link and not followed, and
 * picks the runtime folder or a per-user one under the temporary folder.
 */
#include "core/ipc/private_folder.h"

#include <sys/stat.h>

namespace vektrum::ipc {

bool IsPrivateFolder(const std::string& path, uid_t uid) {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 077) == 0;
}

std::string PrivateRuntimeFolder(const char* runtimeDir, const char* tmpDir, uid_t uid) {
    if (runtimeDir && runtimeDir[0] == '/' && IsPrivateFolder(runtimeDir, uid)) return runtimeDir;
    std::string folder = tmpDir && tmpDir[0] == '/' ? tmpDir : "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder != "/") folder += '/';
    folder += "vektrum-" + std::to_string(uid);
    ::mkdir(folder.c_str(), 0700);  // fails when it exists: then it is looked at like any other
    return IsPrivateFolder(folder, uid) ? folder : std::string();
}

}  // namespace vektrum::ipc
