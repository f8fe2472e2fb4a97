/*
 * Splits and builds the length-prefixed, NUL-separated instance frames. ParseInstanceFrame stays
 * Incomplete until the length and the whole body have arrived, gives Invalid for a rejected length
 * or field set, and gives Complete with the consumed count and the fields moved into the request.
 * EncodeInstanceFrame joins the fields and prefixes the big-endian length.
 */
#include "core/ipc/instance_request.h"

#include <iterator>
#include <string_view>

namespace vektrum::ipc {
namespace {

std::size_t MaxExtra(std::string_view verb) {
    if (verb == "printto") return 3;
    return 0;
}

bool KnownVerb(std::string_view verb) { return verb == "open" || verb == "print" || verb == "printto"; }

}  // namespace

ParsedFrame ParseInstanceFrame(std::span<const std::uint8_t> bytes) {
    ParsedFrame r;
    if (bytes.size() < 4) return r;
    const std::uint32_t length = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                                 (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
    // A zero or oversized length is refused before any of its body is awaited.
    if (length == 0 || length > kMaxRequestBody) {
        r.status = FrameStatus::Invalid;
        return r;
    }
    // bytes.size() is at least 4 here, so the subtraction cannot wrap; a short body leaves the
    // status Incomplete.
    if (bytes.size() - 4 < length) return r;
    const std::string_view body(reinterpret_cast<const char*>(bytes.data() + 4), length);

    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const std::size_t nul = body.find('\0', start);
        fields.emplace_back(
            body.substr(start, nul == std::string_view::npos ? std::string_view::npos : nul - start));
        if (nul == std::string_view::npos) break;
        start = nul + 1;
        // The split stops at six fields, leaving any later bytes unsplit; six already exceeds
        // printto's five, so the frame is refused below.
        if (fields.size() > 5) break;  // more than any verb takes
    }
    r.status = FrameStatus::Invalid;
    if (fields.size() < 2 || !KnownVerb(fields[0])) return r;
    if (fields.size() - 2 > MaxExtra(fields[0])) return r;
    if (fields[1].empty() || fields[1].front() != '/') return r;
    r.status = FrameStatus::Complete;
    r.consumed = 4 + length;
    r.request.verb = std::move(fields[0]);
    r.request.file = std::move(fields[1]);
    r.request.extra.assign(std::make_move_iterator(fields.begin() + 2),
                           std::make_move_iterator(fields.end()));
    return r;
}

std::string EncodeInstanceFrame(const InstanceRequest& request) {
    std::string body = request.verb;
    body += '\0';
    body += request.file;
    for (const std::string& e : request.extra) {
        body += '\0';
        body += e;
    }
    std::size_t separators = 0;
    for (const char c : body) separators += c == '\0' ? 1 : 0;
    // A NUL inside any field adds an extra separator, so the count differs from one per field
    // after the verb.
    if (separators != 1 + request.extra.size() || body.size() > kMaxRequestBody)
        return {};  // a NUL inside a field
    const auto n = static_cast<std::uint32_t>(body.size());
    std::string frame{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                      static_cast<char>(n)};
    return frame + body;
}

}  // namespace vektrum::ipc
