// The folder for the user's own sockets. A socket in a folder that others can write can be
// replaced by theirs, and a listener there receives what the user's programs send; so the
// folder must belong to the user, be a real folder (no symbolic link) and be closed to others.
#pragma once

#include <sys/types.h>

#include <string>

namespace vektrum::ipc {

// A folder of `uid`'s own: a folder itself (no link), owned by `uid`, no access for group or
// others.
bool IsPrivateFolder(const std::string& path, uid_t uid);

// `runtimeDir` (XDG_RUNTIME_DIR) when it is an absolute path to a private folder; otherwise
// "<tmpDir or /tmp>/vektrum-<uid>", made with mode 0700 when missing. Empty when the folder in
// that place is not private (another user's, open to others, a link): the program then has no
// socket and runs on its own.
std::string PrivateRuntimeFolder(const char* runtimeDir, const char* tmpDir, uid_t uid);

}  // namespace vektrum::ipc
