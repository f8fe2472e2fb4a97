// Recognition of an opened file by its content: code file first, then program text.
#pragma once

#include "core/formats/code_file.h"
#include "core/formats/program_text.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vektrum::inline core::inline formats {

enum class FileType { Code = 1, Text = 2 };

inline constexpr std::string_view kMsgNeitherTextNorCode =
    "Не могу открыть файл, т.к. файл не является ни текстовым файлом, ни файлом в коде ДЛК-9";

struct OpenedFile {
    bool ok = false;
    std::string message;            // UTF-8, set when !ok
    std::string text;               // program text (Windows-1251)
    FileType type = FileType::Code;
    AxisSet codeAxes = AxisSet::Three;  // a code file's own axis set
    AxisReport report;              // a text file's axis report
};

OpenedFile RecognizeFile(std::span<const std::uint8_t> data);
OpenedFile RecognizeFile(std::string_view data);

// The axis set the program applies after opening: a code file's own; for a text file five
// when the report says B, four when it says A, otherwise three.
AxisSet DefaultAxisSet(const OpenedFile& f);

// "Не могу открыть файл '<path>'." (UTF-8).
std::string MsgCannotOpen(std::string_view path);

}  // namespace vektrum::core::formats
