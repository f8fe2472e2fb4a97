#include "core/iso/import_driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>

#include "core/formats/cp1251.h"
#include "core/formats/file_io.h"
#include "core/formats/open_file.h"
#include "core/iso/feed_word.h"
#include "core/iso/import_params.h"
#include "core/iso/iso_code_writer.h"
#include "core/iso/planner.h"
#include "core/iso/records.h"
#include "core/iso/splitter.h"

namespace vektrum::iso {
namespace {

constexpr std::string_view kMsgNoTempDir = "Не могу найти путь к TEMP директории.";

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool ReadAll(int fd, std::string& bytes) {
    bytes.clear();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) return false;
    if (st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.append(buf, static_cast<std::size_t>(n));
    }
}

// A temporary file of the import: unique, created exclusively and owner-only in the user's
// temporary directory, named "DNC…"; removed when it goes out of scope, whatever happened.
class TempFile {
public:
    static std::optional<TempFile> Create() {
        const char* dir = std::getenv("TMPDIR");
        std::string path = dir && *dir ? dir : "/tmp";
        if (path.back() != '/') path += '/';
        path += "DNCXXXXXX";
        const int fd = ::mkostemp(path.data(), O_CLOEXEC);  // O_CREAT | O_EXCL, mode 0600
        if (fd < 0) return std::nullopt;
        return TempFile(std::move(path), fd);
    }

    TempFile(TempFile&& o) noexcept : path_(std::move(o.path_)), fd_(std::exchange(o.fd_, -1)) { o.path_.clear(); }
    TempFile& operator=(TempFile&&) = delete;
    ~TempFile() { Remove(); }

    const std::string& Path() const { return path_; }
    bool Write(std::string_view bytes) { return fd_ >= 0 && WriteAll(fd_, bytes); }
    bool Append(std::string_view bytes) {
        return fd_ >= 0 && ::lseek(fd_, 0, SEEK_END) >= 0 && WriteAll(fd_, bytes);
    }
    // The file's whole content, read again from its start.
    bool ReadBack(std::string& bytes) { return fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) == 0 && ReadAll(fd_, bytes); }
    void Remove() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (!path_.empty()) ::unlink(path_.c_str());
        path_.clear();
    }

private:
    TempFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

    std::string path_;
    int fd_ = -1;
};

ImportResult Failure(ImportResult& r, ImportFailure f, std::string message) {
    r.failure = f;
    r.message = std::move(message);
    r.codeFile.clear();
    return std::move(r);
}

std::string HeaderTrace(const ImportParams& p) {
    static const std::string step =
        Utf8ToCp1251("Input: Реальное значение времени отработки одной ступени разгона/торможения: ");
    static const std::string brake = Utf8ToCp1251("\r\nInput: Реальное значение времени торможения: ");
    return step + FixedPoint3(p.stepTime) + brake + FixedPoint3(p.brakeTime) + "\r\n";
}

}  // namespace

ImportResult ImportIso(const std::string& isoPath, const ImportParamTexts& params, ImportQuestions& questions,
                       const ImportOptions& options) {
    FileBytes file = ReadWholeFile(isoPath);
    if (!file.ok()) {
        ImportResult result;
        return Failure(result, ImportFailure::CannotOpenIso, MsgCannotRead(isoPath, file.error));
    }
    ImportResult result = ImportIsoText(file.bytes, params, questions, options);
    if (result.failure == ImportFailure::NotIsoProgram)
        result.message = "Файл '" + isoPath + "' не является программой в коде ISO.";
    return result;
}

ImportResult ImportIsoText(std::string_view isoText, const ImportParamTexts& params,
                           ImportQuestions& questions, const ImportOptions& options) {
    ImportResult result;
    auto keep = [&](std::string_view bytes) {
        if (options.keepTrace) result.trace.append(bytes);
    };

    // The ISO program.
    const auto program = ReadRecords(isoText);
    if (!program)
        return Failure(result, ImportFailure::NotIsoProgram, "Текст не является программой в коде ISO.");

    // The parameters.
    ImportParams p;
    switch (MakeImportParams(ParseParamText(params.maxFrequency), ParseParamText(params.brakeTime),
                             ParseParamText(params.maxJump), p)) {
        case ParamCheck::Ok: break;
        case ParamCheck::BadFirst:
            return Failure(result, ImportFailure::MaxFrequency, "Неверно введен первый параметр.");
        case ParamCheck::BadSecond:
            return Failure(result, ImportFailure::BrakeTime, "Неверно введен второй параметр.");
        case ParamCheck::BadThird:
            return Failure(result, ImportFailure::MaxJump, "Неверно введен третий параметр.");
    }

    // Stage 1: the planner writes the first intermediate file.
    auto first = TempFile::Create();
    if (!first) return Failure(result, ImportFailure::TempFile, std::string(kMsgNoTempDir));
    std::string text = HeaderTrace(p);
    const bool planned = PlanBlocks(*program, p.Steps(), text);
    if (!first->Write(text)) return Failure(result, ImportFailure::TempFile, MsgCannotOpen(first->Path()));
    if (!planned) {
        keep(text);
        return Failure(result, ImportFailure::InvalidFeed, std::string(kMsgInvalidFeed));
    }
    if (!first->ReadBack(text)) return Failure(result, ImportFailure::TempFile, MsgCannotOpen(first->Path()));
    keep(text);
    const auto planned1 = ReadRecords(text);
    if (!planned1) return Failure(result, ImportFailure::TempFile, MsgCannotOpen(first->Path()));
    first->Remove();

    // Stage 2: the splitter writes the second intermediate file.
    auto second = TempFile::Create();
    if (!second) return Failure(result, ImportFailure::TempFile, std::string(kMsgNoTempDir));
    text.clear();
    SplitMoves(*planned1, text);
    if (!second->Write(text) || !second->ReadBack(text))
        return Failure(result, ImportFailure::TempFile, MsgCannotOpen(second->Path()));
    const auto split = ReadRecords(text);
    if (!split) return Failure(result, ImportFailure::TempFile, MsgCannotOpen(second->Path()));
    keep(text);

    // Stage 3: the code writer writes the code file.
    auto third = TempFile::Create();
    if (!third) return Failure(result, ImportFailure::TempFile, std::string(kMsgNoTempDir));
    text.clear();
    const CodeWriterResult written = WriteIsoCodeFile(*split, p.a, questions, text);
    const bool codeWritten = third->Write(text);

    // The total time closes the second file's trace.
    std::string total;
    AppendTotalTimeLine(written.totalTime, total);
    keep(total);
    if (!second->Append(total)) return Failure(result, ImportFailure::TempFile, MsgCannotOpen(second->Path()));
    second->Remove();

    switch (written.status) {
        case CodeWriterStatus::Ok: break;
        case CodeWriterStatus::InvalidFeed:
            return Failure(result, ImportFailure::InvalidFeed, std::string(kMsgInvalidFeed));
        case CodeWriterStatus::Declined: return Failure(result, ImportFailure::Declined, std::string());
        case CodeWriterStatus::Above20:
            return Failure(result, ImportFailure::FrequencyAbove20, std::string(kMsgAbove20));
    }
    if (!codeWritten || !third->ReadBack(result.codeFile))
        return Failure(result, ImportFailure::TempFile, MsgCannotOpen(third->Path()));
    return result;
}

}  // namespace vektrum::iso
