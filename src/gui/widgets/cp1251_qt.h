// Windows-1251 bytes to and from QString, for display, the clipboard and printing: the core's
// codec (core/formats/cp1251.h) for Qt's strings.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace vektrum {

QString DecodeCp1251(std::string_view bytes);
// Characters outside Windows-1251 become '?'.
std::string EncodeCp1251(const QString& text);

}  // namespace vektrum
