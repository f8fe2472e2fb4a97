#include "core/formats/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <random>

#include "core/formats/line_sink.h"
#include "core/formats/open_file.h"

namespace vektrum::inline core::inline formats {
namespace {

FileError FromErrno(int e, FileError otherwise) {
    switch (e) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return FileError::NotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
            return FileError::NoAccess;
        case EISDIR:
        case ENXIO:
        case ENODEV:
            return FileError::NotRegularFile;
        case EFBIG:
        case EOVERFLOW:
            return FileError::TooLarge;
        default:
            return otherwise;
    }
}

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }
    void Reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// Checks what stat says of a file about to be read.
FileError CheckReadable(const struct stat& st, std::uint64_t limit) {
    if (!S_ISREG(st.st_mode)) return FileError::NotRegularFile;
    if (static_cast<std::uint64_t>(st.st_size) > limit) return FileError::TooLarge;
    return FileError::None;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The file a path ends at, following symbolic links (also a link whose target does not exist
// yet: writing then creates the target).
std::string FollowLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return path;
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
    }
    return path;
}

std::string RandomName(const std::string& folder) {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::minstd_rand gen{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
    std::string name = folder + "/.vektrum-";
    for (int i = 0; i < 8; ++i) name += kChars[pick(gen)];
    return name;
}

// Gives the unnamed file behind `fd` a name in `folder` and moves it onto `target`. False when
// the system cannot name it (no /proc, no privilege): the caller then takes the named way.
bool NameUnnamedFile(int fd, const std::string& folder, const std::string& target, bool targetExists,
                     int& error) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    auto link = [&](const std::string& name) {
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
        if (errno == EEXIST) return EEXIST;
        const int first = errno;
        if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
        return errno == EEXIST ? EEXIST : first;
    };
    // A new file takes its name in one step.
    if (!targetExists) {
        const int r = link(target);
        if (r == 0) return true;
        if (r != EEXIST) {
            error = r;
            return false;
        }
    }
    // An existing one is replaced by renaming over it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = RandomName(folder);
        const int r = link(name);
        if (r == EEXIST) continue;
        if (r != 0) {
            error = r;
            return false;
        }
        if (::rename(name.c_str(), target.c_str()) == 0) return true;
        error = errno;
        ::unlink(name.c_str());
        return false;
    }
    error = EEXIST;
    return false;
}

}  // namespace

FileError ProbeReadableFile(const std::string& path, std::uint64_t limit) {
    struct stat st {};
    // Looked at before opening: opening a FIFO for reading waits for a writer.
    if (::stat(path.c_str(), &st) != 0) return FromErrno(errno, FileError::ReadFailed);
    if (const FileError e = CheckReadable(st, limit); e != FileError::None) return e;
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) return FromErrno(errno, FileError::ReadFailed);
    if (::fstat(fd.get(), &st) != 0) return FileError::ReadFailed;
    return CheckReadable(st, limit);
}

FileBytes ReadWholeFile(const std::string& path, std::uint64_t limit) {
    FileBytes r;
    struct stat st {};
    // Looked at before opening: opening a FIFO for reading waits for a writer.
    if (::stat(path.c_str(), &st) != 0) {
        r.error = FromErrno(errno, FileError::ReadFailed);
        return r;
    }
    if ((r.error = CheckReadable(st, limit)) != FileError::None) return r;
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        r.error = FromErrno(errno, FileError::ReadFailed);
        return r;
    }
    // The path may have been replaced between the look and the opening.
    if (::fstat(fd.get(), &st) != 0) {
        r.error = FileError::ReadFailed;
        return r;
    }
    if ((r.error = CheckReadable(st, limit)) != FileError::None) return r;

    std::string& out = r.bytes;
    // Room in huge pages where the system offers them: faulting tens of megabytes in small
    // pages costs more than reading them.
    detail::ReserveLarge(out, static_cast<std::size_t>(st.st_size) + 1);
    out.resize(static_cast<std::size_t>(st.st_size) + 1);  // one more byte sees the end at once
    std::size_t used = 0;
    for (;;) {
        if (used == out.size())
            out.resize(static_cast<std::size_t>(
                std::min<std::uint64_t>(std::max<std::size_t>(out.size() * 2, 1 << 16), limit + 1)));
        const ssize_t n = ::read(fd.get(), out.data() + used, out.size() - used);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            r.error = FileError::ReadFailed;
            break;
        }
        used += static_cast<std::size_t>(n);
        if (used > limit) {  // it grew while being read
            r.error = FileError::TooLarge;
            break;
        }
    }
    if (!r.ok()) {
        std::string().swap(out);
        return r;
    }
    out.resize(used);
    return r;
}

FileError WriteFileAtomically(const std::string& path, std::string_view bytes) {
    if (path.empty()) return FileError::NotFound;
    const std::string target = FollowLinks(path);
    const std::string folder = FolderOf(target);

    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    mode_t mode = 0666;
    if (exists) {
        if (!S_ISREG(st.st_mode)) return FileError::NotRegularFile;
        // A file nobody may write is refused, also where the superuser could write it.
        if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) return FileError::NoAccess;
        mode = st.st_mode & 07777;
    } else {
        if (errno != ENOENT) return FromErrno(errno, FileError::WriteFailed);
        struct stat dir {};
        if (::stat(folder.c_str(), &dir) != 0) return FromErrno(errno, FileError::NotFound);
        if (!S_ISDIR(dir.st_mode)) return FileError::NotFound;
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }

    // The bytes go into a file without a name first, where the system has them: a kill then
    // leaves nothing. Otherwise into a named file beside the target, removed on every failure.
    Fd fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    std::string named;
    if (fd.get() < 0) {
        named = folder + "/.vektrum-XXXXXX";
        fd.Reset(::mkostemp(named.data(), O_CLOEXEC));
        if (fd.get() < 0) return FromErrno(errno, FileError::WriteFailed);
    }
    auto fail = [&](int e) {
        fd.Reset();
        if (!named.empty()) ::unlink(named.c_str());
        return FromErrno(e, FileError::WriteFailed);
    };
    if (!WriteAll(fd.get(), bytes)) return fail(errno);
    if (exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) {
        if (::fchown(fd.get(), st.st_uid, st.st_gid) != 0) {
            // Only the superuser may give a file away: the file is then the writer's own.
        }
    }
    if (::fchmod(fd.get(), mode) != 0 || ::fsync(fd.get()) != 0) return fail(errno);

    if (named.empty()) {
        int error = 0;
        if (!NameUnnamedFile(fd.get(), folder, target, exists, error)) {
            if (error == EXDEV || error == ENOENT || error == EPERM || error == EOPNOTSUPP ||
                error == EINVAL) {
                // No way to name it here: write again through a named file.
                fd.Reset();
                named = folder + "/.vektrum-XXXXXX";
                fd.Reset(::mkostemp(named.data(), O_CLOEXEC));
                if (fd.get() < 0) return FromErrno(errno, FileError::WriteFailed);
                if (!WriteAll(fd.get(), bytes) || ::fchmod(fd.get(), mode) != 0 || ::fsync(fd.get()) != 0)
                    return fail(errno);
            } else {
                return fail(error);
            }
        }
    }
    if (!named.empty()) {
        if (!fd.Close()) return fail(errno);
        if (::rename(named.c_str(), target.c_str()) != 0) return fail(errno);
    } else if (!fd.Close()) {
        return FromErrno(errno, FileError::WriteFailed);
    }
    // The new name survives a power cut too.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    return FileError::None;
}

std::string MsgCannotRead(std::string_view path, FileError error) {
    std::string m = MsgCannotOpen(path);
    switch (error) {
        case FileError::NotRegularFile:
            m.pop_back();  // the full stop
            m += ": это не файл, а папка, канал или устройство.";
            break;
        case FileError::TooLarge:
            m.pop_back();
            m += ": он больше 1 ГБ, программ такого размера не бывает.";
            break;
        default:
            break;
    }
    return m;
}

std::string MsgCannotWrite(std::string_view path, FileError error) {
    std::string m = "Не могу сохранить файл '";
    m.append(path);
    switch (error) {
        case FileError::NoAccess:
            return m + "': нет права записи (файл или папка только для чтения).";
        case FileError::NotRegularFile:
            return m + "': это не файл, а папка, канал или устройство.";
        case FileError::NotFound:
            return m + "': нет такой папки.";
        default:
            return m + "'.";
    }
}

}  // namespace vektrum::inline core::inline formats
