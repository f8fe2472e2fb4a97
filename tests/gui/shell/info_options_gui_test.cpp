// "--help" and "--version" among the start-up parameters.
#include <gtest/gtest.h>

#include "gui/shell/info_options.h"

namespace vektrum::shell {
namespace {

// Each row gives a parameter list and the request that is expected from it; the first option found
// wins, and "--" ends option parsing.
TEST(InfoOptions, FoundBeforeEndOfFlagsOnly) {
    const struct {
        const char* name;
        std::vector<std::string> params;
        InfoRequest want;
    } rows[] = {
        {"none", {}, InfoRequest::None},
        {"file", {"prog.tnc"}, InfoRequest::None},
        {"help", {"--help"}, InfoRequest::Help},
        {"version_after_a_file", {"prog.tnc", "--version"}, InfoRequest::Version},
        {"first_of_both_wins", {"--version", "--help"}, InfoRequest::Version},
        {"file_named_like_the_option", {"--", "--help"}, InfoRequest::None},
        {"single_dash_is_a_start_flag", {"-help"}, InfoRequest::None},
        {"print_flag_with_help", {"/p", "--help"}, InfoRequest::Help},
    };
    // The row's name is traced, so a failing row is named in the output.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(FindInfoRequest(r.params), r.want);
    }
}

// The help text has to contain each start form word for word, the two information options
// included.
TEST(InfoOptions, HelpListsEveryStartForm) {
    const std::string help = InfoText(InfoRequest::Help);
    for (const char* form : {"vektrum [FILE]", "vektrum /p FILE", "vektrum /pt FILE PRINTER DRIVER PORT",
                             "vektrum /dde", "vektrum /Unregister", "--help", "--version"}) {
        EXPECT_NE(help.find(form), std::string::npos) << form;
    }
}

}  // namespace
}  // namespace vektrum::shell
