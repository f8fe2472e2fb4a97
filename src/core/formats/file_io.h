// Whole files in and out: the one place where the program, the command line and the ISO import
// touch the file system for a program's bytes.
//
// Reading looks at the path before opening it (opening a FIFO would block), accepts regular
// files only and refuses sizes no program reaches, so a device, a pipe or a huge file fails at
// once with a reason instead of blocking or eating memory.
//
// Writing is atomic: the bytes go to a temporary file in the target's folder, unnamed where the
// system allows, which then takes the target's place; on any failure the old file stays as it
// was, and a process killed while writing leaves nothing behind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vektrum::inline core::inline formats {

// No program comes near this: a million blocks of text are about 70 MB.
inline constexpr std::uint64_t kMaxFileSize = std::uint64_t{1} << 30;

enum class FileError {
    None,
    NotFound,        // no such file or folder on the way
    NoAccess,        // no permission (reading), or a read-only target or folder (writing)
    NotRegularFile,  // a folder, a FIFO, a socket or a device
    TooLarge,        // above kMaxFileSize
    ReadFailed,
    WriteFailed,  // the disk is full, an I/O error, the folder cannot take the file
};

struct FileBytes {
    std::string bytes;
    FileError error = FileError::None;
    bool ok() const { return error == FileError::None; }
};

// The whole content of a regular file of at most `limit` bytes.
FileBytes ReadWholeFile(const std::string& path, std::uint64_t limit = kMaxFileSize);

// Whether ReadWholeFile would get at the file: a regular file of at most `limit` bytes that
// can be opened for reading. Reads nothing and never blocks.
FileError ProbeReadableFile(const std::string& path, std::uint64_t limit = kMaxFileSize);

// Replaces the file at `path` by `bytes`, atomically. A symbolic link is written through to its
// target (the link stays); an existing target keeps its permissions and must be writable (a
// read-only file is refused, also for the superuser); a new file gets the usual permissions.
FileError WriteFileAtomically(const std::string& path, std::string_view bytes);

// The message for a file that cannot be read (UTF-8): "Не могу открыть файл '<path>'." and,
// where it helps, why.
std::string MsgCannotRead(std::string_view path, FileError error);
// The message for a file that cannot be written: "Не могу сохранить файл '<path>'." and, where
// it helps, why.
std::string MsgCannotWrite(std::string_view path, FileError error);

}  // namespace vektrum::inline core::inline formats
