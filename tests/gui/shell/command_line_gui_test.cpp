// Start-up parameters: the forms the program accepts and what each asks for.
#include <gtest/gtest.h>

#include "gui/shell/command_line_qt.h"

// Declaring PrintTo in Qt's namespace lets googletest find it by argument-dependent lookup, so
// failing QString comparisons print readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
QT_END_NAMESPACE

namespace vektrum::shell {
namespace {

// One parameter list and the CommandLine it must parse to; printer, driver and port default to
// empty, so only print-to rows need to give them.
struct Row {
    const char* name;
    QStringList params;
    StartAction action;
    QString file;
    bool ok;
    QString printer = {}, driver = {}, port = {};
};

TEST(CommandLine, Forms) {
    // The rows pin the rules: flags match with "/" or "-" in any case, and an unknown dash word
    // such as "-xyz" is taken as the file. Only the first "--" ends flag parsing, so "--", "--"
    // opens "--". Only the first plain parameter counts. "/p.tnc" is a file, not "/p", and a print
    // flag with no file gives ok false.
    const Row rows[] = {
        {"empty", {}, StartAction::NewDocument, {}, true},
        {"file", {"prog.tnc"}, StartAction::Open, "prog.tnc", true},
        {"file_with_blank", {"/home/u/my prog.nc"}, StartAction::Open, "/home/u/my prog.nc", true},
        {"print_slash", {"/p", "a.nc"}, StartAction::Print, "a.nc", true},
        {"print_dash_upper", {"-P", "a.nc"}, StartAction::Print, "a.nc", true},
        {"print_file_first", {"a.nc", "/p"}, StartAction::Print, "a.nc", true},
        {"print_without_file", {"/p"}, StartAction::Print, {}, false},
        {"print_to",
         {"/pt", "a.nc", "Lab", "drv", "lpt1"},
         StartAction::PrintTo,
         "a.nc",
         true,
         "Lab",
         "drv",
         "lpt1"},
        {"print_to_mixed_case", {"-Pt", "a.nc", "Lab"}, StartAction::PrintTo, "a.nc", true, "Lab"},
        {"print_to_without_file", {"/pt"}, StartAction::PrintTo, {}, false},
        {"dde", {"/dde"}, StartAction::WaitForShell, {}, true},
        {"dde_upper_dash", {"-DDE"}, StartAction::WaitForShell, {}, true},
        {"unregister", {"/Unregister"}, StartAction::Unregister, {}, true},
        {"unregserver_lower", {"-unregserver"}, StartAction::Unregister, {}, true},
        {"unknown_dash_word_is_a_file", {"-xyz", "b.tnc"}, StartAction::Open, "-xyz", true},
        {"leading_dash_file", {"-leading.tnc"}, StartAction::Open, "-leading.tnc", true},
        {"double_dash_then_dash_file", {"--", "-leading.tnc"}, StartAction::Open, "-leading.tnc", true},
        {"double_dash_then_flag_name", {"--", "-p"}, StartAction::Open, "-p", true},
        {"print_double_dash_file", {"/p", "--", "-x.nc"}, StartAction::Print, "-x.nc", true},
        {"second_double_dash_is_a_file", {"--", "--"}, StartAction::Open, "--", true},
        {"second_plain_ignored", {"a.tnc", "b.tnc"}, StartAction::Open, "a.tnc", true},
        {"absolute_path_is_a_file", {"/p.tnc"}, StartAction::Open, "/p.tnc", true},
        {"print_absolute_path", {"-p", "/tmp/a.nc"}, StartAction::Print, "/tmp/a.nc", true},
        {"lone_dash_is_a_file", {"-"}, StartAction::Open, "-", true},
    };
    for (const Row& r : rows) {
        // All rows share one test, so the trace names the failing row. EXPECT rather than ASSERT
        // lets the remaining rows still run after a failure.
        SCOPED_TRACE(r.name);
        const CommandLine cl = ParseCommandLine(r.params);
        EXPECT_EQ(cl.action, r.action);
        EXPECT_EQ(cl.file, r.file);
        EXPECT_EQ(cl.ok, r.ok);
        // Printer, driver and port are checked on every row, so forms other than print-to must
        // leave them empty.
        EXPECT_EQ(cl.printer, r.printer);
        EXPECT_EQ(cl.driver, r.driver);
        EXPECT_EQ(cl.port, r.port);
    }
}

}  // namespace
}  // namespace vektrum::shell
