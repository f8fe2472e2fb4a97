// Windows-1251 bytes to and from QString, for display and for the clipboard.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace vektrum {

QString DecodeCp1251(std::string_view bytes);
// Characters outside Windows-1251 become '?'.
std::string EncodeCp1251(const QString& text);

}  // namespace vektrum
