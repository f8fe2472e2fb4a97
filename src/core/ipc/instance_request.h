// The requests a later start of the program hands to the running one over its local socket,
// and the frame they travel in. Both ends are the program; the running one still reads every
// frame as hostile input.
//
// A frame is a 4-byte big-endian length followed by that many bytes: the fields separated by
// NUL bytes, the verb first, then the file, then (for "printto") the printer, driver and port.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vektrum::ipc {

// Nothing legitimate comes near it: a path and three short names.
inline constexpr std::size_t kMaxRequestBody = 64 * 1024;

struct InstanceRequest {
    std::string verb;                // "open", "print" or "printto"
    std::string file;                // an absolute path, as bytes of the file system
    std::vector<std::string> extra;  // "printto": printer, driver, port (up to three)

    bool operator==(const InstanceRequest&) const = default;
};

enum class FrameStatus {
    Incomplete,  // more bytes are needed
    Complete,    // a valid request
    Invalid,     // never a request: the connection is to be dropped
};

struct ParsedFrame {
    FrameStatus status = FrameStatus::Incomplete;
    std::size_t consumed = 0;  // the frame's length when complete
    InstanceRequest request;
};

// Reads the frame at the start of `bytes`. A frame is invalid when its length is 0 or above
// kMaxRequestBody, its verb is unknown, its file is not an absolute path, or it has a field too
// many (open and print take none beyond the file, printto up to three).
ParsedFrame ParseInstanceFrame(std::span<const std::uint8_t> bytes);

// The frame of a request. Empty when the request cannot be framed (a field holding a NUL byte,
// or too long as a whole).
std::string EncodeInstanceFrame(const InstanceRequest& request);

}  // namespace vektrum::ipc
