// A compiled program as a user meets it at the prompt: it still stops for Ctrl-C, and its image is reused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/core_driver.h"

namespace test {
namespace {

using testing::HasSubstr;
using testing::MatchesRegex;

TEST(CompiledStream, CtrlCStopsALoopThatRunsEntirelyCompiled)
{
    CoreDriver core;
    core.Configure({"OPTION COMPILE ON"});
    core.Store("n = 0\nPRINT \"go\"\nDO\n  n = n + 1\nLOOP\n");
    core.Send("RUN\r");
    core.WaitFor("go");
    core.Send("\x03");
    core.WaitForPrompt();
    EXPECT_GT(std::stoll(core.Type("PRINT n")), 0);
    // Nearly every statement that ran was a compiled one. The prompt has prepared the program for itself since, so
    // the image no longer belongs to it.
    const std::string status = core.Type("PRINT KX.INFO(COMPILE)");
    EXPECT_THAT(status, MatchesRegex("NONE 1 REUSED 0 STMTS 5 RAN [0-9]+ MISS [0-9]+ CODE [0-9]+ .*\n?"));
    const long long ran = std::stoll(status.substr(status.find("RAN ") + 4));
    const long long code = std::stoll(status.substr(status.find("CODE ") + 5));
    EXPECT_GE(code, ran - 2) << status;
}

TEST(CompiledStream, ASecondRunReusesTheImageAndAnEditRebuildsIt)
{
    CoreDriver core;
    core.Configure({"OPTION COMPILE ON"});
    core.Store("FOR i = 1 TO 3 : s = s + i : NEXT\nPRINT s; KX.INFO(COMPILE)\n");
    EXPECT_THAT(core.Type("RUN"), HasSubstr(" 6COMPILED 1 REUSED 0 "));
    EXPECT_THAT(core.Type("RUN"), HasSubstr(" 6COMPILED 1 REUSED 1 "));
    core.Store("FOR i = 1 TO 4 : s = s + i : NEXT\nPRINT s; KX.INFO(COMPILE)\n");
    EXPECT_THAT(core.Type("RUN"), HasSubstr(" 10COMPILED 2 REUSED 1 "));
}

} // namespace
} // namespace test
