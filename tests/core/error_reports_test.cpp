// Every way in which a core reports an error is one to whatever reads its console: run_core's exit code here, the
// desktop program's status line in tests/app.

#include "tests/support/core_driver.h"
#include "tests/support/process.h"

#include <gmock/gmock.h>

namespace test {
namespace {

using testing::HasSubstr;

struct Report {
    const char* program;
    int exit_code;
    const char* shown;
};
constexpr Report kReports[] = {
    {"PRINT \"a\"\nPRINT 1 / 0\n", 1, "Error : Divide by zero"},
    {"PRINT \"a\"\nSUB 9x\nEND SUB\n", 1, "Error: Invalid identifier"}, // found before the program runs
    {"PRINT \"a\"\nERROR\n", 1, "\nError\n"},
    {"PRINT \"Errors: 0\"\n", 0, "Errors: 0"},
};

class ErrorReports : public testing::TestWithParam<const char*> {};

TEST_P(ErrorReports, EndRunCoreWithAFailure)
{
    REQUIRE_EDITION(GetParam());
    const TemporaryFolder folder;
    for (const Report& report : kReports) {
        PutFile(folder / "test.bas", report.program);
        Process run({DriverPath("run_core"), "--edition", GetParam(), (folder / "test.bas").string()});
        EXPECT_EQ(run.Wait(), report.exit_code) << report.program << run.Errors();
        EXPECT_THAT(run.Output(), HasSubstr(report.shown));
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, ErrorReports, testing::Values("rp2350", "zedu"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace test
