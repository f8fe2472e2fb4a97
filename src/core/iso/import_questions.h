// The one question of the ISO import, asked through the caller.
#pragma once

#include <string_view>

namespace vektrum::inline core::iso {

// The question the code writer asks once per run when a block frequency exceeds A.
class ImportQuestions {
public:
    virtual ~ImportQuestions() = default;
    // `message` (UTF-8) is the question's text, to be shown captioned "Ошибка" with the error
    // icon and the buttons Yes and No. Returns true for Yes (continue).
    virtual bool ContinueAboveMaxFrequency(std::string_view message) = 0;
};

// A fixed answer, for callers that cannot ask.
class FixedAnswer final : public ImportQuestions {
public:
    explicit FixedAnswer(bool yes) : yes_(yes) {}
    bool ContinueAboveMaxFrequency(std::string_view) override { return yes_; }

private:
    bool yes_;
};

}  // namespace vektrum::core::iso
