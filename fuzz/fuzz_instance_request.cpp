// Any bytes as what a later start sends the running program: no crash; a frame that is
// accepted names a known verb and an absolute file, never claims more bytes than it was
// given, and framed again reads back the same.
#include <cstdlib>

#include "core/ipc/instance_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vektrum::ipc;
    const ParsedFrame r = ParseInstanceFrame(std::span(data, size));
    if (r.status != FrameStatus::Complete) {
        if (r.consumed != 0) std::abort();
        return 0;
    }
    if (r.consumed > size || r.consumed < 4) std::abort();
    const InstanceRequest& q = r.request;
    if (q.verb != "open" && q.verb != "print" && q.verb != "printto") std::abort();
    if (q.file.empty() || q.file.front() != '/') std::abort();
    if (q.extra.size() > (q.verb == "printto" ? 3u : 0u)) std::abort();
    const std::string again = EncodeInstanceFrame(q);
    if (again.size() != r.consumed ||
        again.compare(0, again.size(), reinterpret_cast<const char*>(data), r.consumed) != 0)
        std::abort();
    return 0;
}
