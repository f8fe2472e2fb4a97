/*
 * Keeps only the axis set of a hex listing; its lines and text are empty, and every block number
 * reads zero.
 */
#include "listings/hex_listing.h"

namespace vektrum {

HexListing::HexListing(std::string_view, AxisSet axes) : axes_(axes) {}
std::string HexListing::line(std::size_t) const { return {}; }
std::size_t HexListing::AppendLine(std::size_t, std::string&) const { return 0; }
std::string HexListing::text() const { return {}; }
std::uint32_t ReadBlockNumber(std::string_view, std::size_t) { return 0; }

}  // namespace vektrum
