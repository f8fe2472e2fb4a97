// The frames a later start sends the running program: what is accepted, what waits for more
// bytes, and what drops the connection.
#include "core/ipc/instance_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vektrum::ipc {
namespace {

// Puts the body's length in front as four big-endian bytes: a 5-byte body is prefixed by 00 00 00
// 05.
std::string Frame(const std::string& body) {
    const auto n = static_cast<std::uint32_t>(body.size());
    return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                       static_cast<char>(n)} +
           body;
}

// Passes the string's bytes to ParseInstanceFrame as unsigned bytes.
ParsedFrame Parse(const std::string& bytes) {
    return ParseInstanceFrame(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

TEST(InstanceRequest, RequestsGoThereAndBack) {
    // Each body is the verb, then the file, then any extras, separated by NUL bytes. The cases
    // include a file name outside ASCII, printto with three, one or three empty extras, and open
    // with none.
    const InstanceRequest requests[] = {
        {"open", "/home/u/prog.tnc", {}},
        {"print", "/home/u/деталь 1.nc", {}},
        {"printto", "/a.nc", {"Lab", "drv", "port"}},
        {"printto", "/a.nc", {"Lab"}},
        {"printto", "/a.nc", {"", "", ""}},
    };
    for (const InstanceRequest& q : requests) {
        SCOPED_TRACE(q.verb + " " + q.file);
        const std::string frame = EncodeInstanceFrame(q);
        // Two frames in a row: the first is read alone.
        const ParsedFrame r = Parse(frame + frame);
        ASSERT_EQ(r.status, FrameStatus::Complete);
        // Only the first frame's bytes count as consumed, so the second stays for the next parse.
        EXPECT_EQ(r.consumed, frame.size());
        EXPECT_EQ(r.request, q);
        // Any shorter piece waits for the rest.
        for (std::size_t n = 0; n < frame.size(); ++n)
            EXPECT_EQ(Parse(frame.substr(0, n)).status, FrameStatus::Incomplete) << n;
    }
}

// Every row must give Invalid and consume nothing: a zero length, or a length above
// kMaxRequestBody that is refused from the eight bytes given before the body arrives. The rest are
// an unknown verb, a verb alone, an empty or relative file, extras after open, four extras after
// printto, and a body of 4000 NUL bytes.
TEST(InstanceRequest, HostileFramesAreRefused) {
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"empty_body", Frame("")},
        {"length_far_too_large", std::string("\x7f\xff\xff\xff", 4) + "open"},
        {"length_just_above_limit", Frame(std::string(kMaxRequestBody + 1, 'x')).substr(0, 8)},
        {"unknown_verb", Frame(std::string("delete\0/x", 9))},
        {"verb_alone", Frame("open")},
        {"empty_file", Frame(std::string("open\0", 5))},
        {"relative_file", Frame(std::string("open\0prog.tnc", 13))},
        {"open_with_extra", Frame(std::string("open\0/x\0Lab", 11))},
        {"printto_with_four_extras", Frame(std::string("printto\0/x\0a\0b\0c\0d", 18))},
        {"many_fields", Frame(std::string(4000, '\0'))},
    };
    for (const auto& row : rows) {
        const ParsedFrame r = Parse(row.bytes);
        EXPECT_EQ(r.status, FrameStatus::Invalid) << row.name;
        EXPECT_EQ(r.consumed, 0u) << row.name;
    }
}

TEST(InstanceRequest, UnframeableRequestsGiveNothing) {
    // A NUL inside the file or an extra would split the body into other fields, so encoding gives
    // an empty string. A body above kMaxRequestBody gives an empty string too.
    EXPECT_EQ(EncodeInstanceFrame({"open", std::string("/a\0b", 4), {}}), "");
    EXPECT_EQ(EncodeInstanceFrame({"printto", "/a", {std::string("L\0b", 3)}}), "");
    EXPECT_EQ(EncodeInstanceFrame({"open", "/" + std::string(kMaxRequestBody, 'x'), {}}), "");
}

}  // namespace
}  // namespace vektrum::ipc
