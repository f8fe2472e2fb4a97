/*
 * Gives the DNC code routines fixed results. Every text or line query returns an empty string and
 * every appended length is zero. AppendDncRecords reports success without appending,
 * ToFourAxisFrame writes nothing, and both ResolveAxisChoice and BuildDncCode return the
 * remembered choice.
 */
#include "listings/dnc_code.h"

namespace vektrum {

const char* const kDncFailureCaption = "Ошибка преобразования в код DNC";
std::string DncFailureMessage(std::size_t) { return {}; }
AxisChoice ResolveAxisChoice(AxisChoice remembered, AxisSet, AxisQuestion*) { return remembered; }
std::string DncCode::line(std::size_t) const { return {}; }
std::size_t DncCode::AppendLine(std::size_t, std::string&) const { return 0; }
std::string DncCode::text() const { return {}; }
DncCode BuildDncCode(std::string_view, AxisSet, AxisChoice remembered, AxisQuestion*) {
    DncCode c;
    c.choice = remembered;
    return c;
}
bool AppendDncRecords(const std::uint8_t*, std::size_t, bool, std::vector<std::uint8_t>&) { return true; }
void ToFourAxisFrame(const std::uint8_t*, AxisSet, AxisChoice, std::uint8_t*) {}

}  // namespace vektrum
