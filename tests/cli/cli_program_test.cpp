/*
 * Checks the info, check and plot commands on two small fixture programs. info gives the facts of
 * a program either as Russian text or as JSON, and its keys follow the chosen axis set. check
 * lists problems per block and exits 1 if it finds any, 0 if it finds none. plot writes the path
 * of one plane as SVG. Usage errors give status 2.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_test_util.h"

namespace {

using namespace cli_test;

// facts_four_axes.tnc, four axes:
//   1: X +100, Y -20, A +5, f 415 (F 15, D 100), p 1: 2 x 100 / 15 s
//   2: X -50, Z +10, A -3, f 210 (F 10, D 10), p 0: 10 / 10 s
//   3: no move, f 000
TEST(CliInfo, FactsForPeopleAndAsJson) {
    // The run time is 13.333 s for block 1 plus 1 s for block 2, giving 14.333 s. X travel is 2 ×
    // 100 + 50 = 250, and X ends at 200 − 50 = 150 after its peak of 200. A travel is 2 × 5 + 3 =
    // 13.
    const Result json = RunCli({"info", "--json", Data("facts_four_axes.tnc")});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out,
              "{\"blocks\": 3, \"axes\": 4, \"records\": 4, \"run_time_s\": 14.333333333333334, "
              "\"travel\": {\"X\": 250, \"Y\": 40, \"Z\": 10, \"A\": 13}, "
              "\"extent\": {\"X\": [0, 200], \"Y\": [-40, 0], \"Z\": [0, 10], \"A\": [0, 10]}}\n");

    // The same facts as Russian text; the run time is shown both in seconds and as minutes and
    // seconds.
    const Result people = RunCli({"info", Data("facts_four_axes.tnc")});
    EXPECT_EQ(people.status, 0) << people.err;
    EXPECT_EQ(people.out,
              "Кадров: 3\n"
              "Координаты: XYZA\n"
              "Записей DNC: 4\n"
              "Время отработки: 14.333 с (0 мин 14.3 с)\n"
              "Путь по координатам:\n  X: 250\n  Y: 40\n  Z: 10\n  A: 13\n"
              "Пределы положения:\n  X: от 0 до 200\n  Y: от -40 до 0\n  Z: от 0 до 10\n  A: от 0 до 10\n");

    // --axes 3: A is not part of the program; the keys follow the axis set.
    const Result three = RunCli({"info", "--json", "--axes", "3", Data("facts_four_axes.tnc")});
    // With --axes 3 no "A" key may appear anywhere in the JSON.
    EXPECT_NE(three.out.find("\"axes\": 3"), std::string::npos);
    EXPECT_EQ(three.out.find("\"A\""), std::string::npos);
}

// Status 1 means problems were found or the file could not be read, 0 means a sound program and 2
// a usage error. The JSON form puts one object per line, each later line indented by a space, and
// prints [] when there is nothing to report.
TEST(CliCheck, ProblemsAndExitStatus) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {"problems",
         {"check", Data("problems_three_axes.tnc")},
         1,
         "кадр 2: знак координаты X «-» не совпадает с цифрой знаков (плюс)\n"
         "кадр 3: произведение координаты Y и частоты отработки 3000 превышает допустимое число 2000\n"},
        {"problems_json",
         {"check", "--json", Data("problems_three_axes.tnc")},
         1,
         "[{\"block\": 2, \"kind\": \"sign\", \"message\": \"знак координаты X «-» не совпадает с цифрой "
         "знаков (плюс)\"},\n"
         " {\"block\": 3, \"kind\": \"product\", \"message\": \"произведение координаты Y и частоты "
         "отработки 3000 "
         "превышает допустимое число 2000\"}]\n"},
        {"sound_program", {"check", Data("facts_four_axes.tnc")}, 0, ""},
        {"sound_program_json", {"check", "--json", Data("facts_four_axes.tnc")}, 0, "[]\n"},
        {"missing_file", {"check", "/nonexistent/x.tnc"}, 1, ""},
        {"bad_axes", {"check", "--axes", "6", Data("facts_four_axes.tnc")}, 2, ""},
        {"unknown_flag", {"info", "--yaml", Data("facts_four_axes.tnc")}, 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

// With -o the SVG goes to a file and stdout stays empty.
TEST(CliPlot, SvgPathOfThePlaneToAFile) {
    TempDir dir;
    const Result r = RunCli({"plot", "--plane", "XZ", "-o", dir / "p.svg", Data("facts_four_axes.tnc")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // Points (X, Z): (0, 0), (200, 0), (150, 10), (150, 10); Z up.
    EXPECT_NE(Slurp(dir / "p.svg").find("d=\"M0 0L200 0L150 -10L150 -10\""), std::string::npos);

    // Without --plane the XY plane is drawn, with Y flipped as Z is in XZ, so Y −40 draws at 40.
    // The last point repeats because block 3 does not move.
    const Result xy = RunCli({"plot", Data("facts_four_axes.tnc")});
    EXPECT_NE(xy.out.find("d=\"M0 0L200 40L150 40L150 40\""), std::string::npos) << xy.out;
    // XA is not accepted as a plane, which makes it a usage error.
    EXPECT_EQ(RunCli({"plot", "--plane", "XA", Data("facts_four_axes.tnc")}).status, 2);
}

}  // namespace
