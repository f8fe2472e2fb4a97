/*
 * Converts between Windows-1251 bytes and QString one character at a time through the core's
 * codec.
 */
#include "gui/widgets/cp1251_qt.h"

#include "core/formats/cp1251.h"

namespace vektrum {

QString DecodeCp1251(std::string_view bytes) {
    // Each byte yields exactly one UTF-16 unit, so the string is sized up front and filled in
    // place.
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* d = out.data();
    for (unsigned char c : bytes) *d++ = QChar(Cp1251ToUnicode(c));
    return out;
}

std::string EncodeCp1251(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar ch : text) out += UnicodeToCp1251(ch.unicode()).value_or('?');
    return out;
}

}  // namespace vektrum
