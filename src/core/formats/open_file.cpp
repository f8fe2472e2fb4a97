/*
 * Turns raw file bytes into an OpenedFile, trying the code-file reader first and the program-text
 * reader only when that one returns nothing, and gives the axis set to apply afterwards.
 */
#include "core/formats/open_file.h"

namespace vektrum::inline core::inline formats {

OpenedFile RecognizeFile(std::span<const std::uint8_t> data) {
    OpenedFile f;
    // Empty data skips both readers and ends with the same message as content neither reader
    // accepts, with ok left false.
    if (!data.empty()) {
        if (auto code = ReadCodeFile(data)) {
            f.ok = true;
            f.type = FileType::Code;
            f.text = std::move(code->text);
            f.codeAxes = code->axes;
            return f;
        }
        if (auto text = ReadProgramText(data)) {
            f.ok = true;
            f.type = FileType::Text;
            f.text = std::move(text->text);
            f.report = text->axes;
            return f;
        }
    }
    f.message = std::string(kMsgNeitherTextNorCode);
    return f;
}

OpenedFile RecognizeFile(std::string_view data) {
    return RecognizeFile(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

AxisSet DefaultAxisSet(const OpenedFile& f) {
    if (f.type == FileType::Code) return f.codeAxes;
    // B is tested before A, so a report with both gives Five.
    return f.report.b ? AxisSet::Five : f.report.a ? AxisSet::Four : AxisSet::Three;
}

std::string MsgCannotOpen(std::string_view path) {
    std::string m = "Не могу открыть файл '";
    m.append(path);
    m.append("'.");
    return m;
}

}  // namespace vektrum::core::formats
