// A compiled program as a user meets it at the prompt: it still stops for Ctrl-C, and its image is reused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/core_driver.h"

#include <cstring>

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

// The image in flash survives a restart, and so may damage to it: a body that no longer matches what was built is
// built again, where running it would jump through whatever the damage left.
TEST(CompiledStream, ADamagedImageInFlashIsBuiltAgain)
{
    constexpr uint32_t kArea = 0x1F5000; // of the plain RP2350 edition
    CoreDriver core;
    core.Configure({"OPTION COMPILE ON"});
    core.Store("FOR i = 1 TO 3 : s = s + i : NEXT\nPRINT s; KX.INFO(COMPILE)\n");
    ASSERT_THAT(core.Type("RUN"), HasSubstr(" 6COMPILED 1 REUSED 0 "));
    EXPECT_THAT(core.Restart(), testing::Not(HasSubstr("rror")));
    EXPECT_THAT(core.Type("RUN"), HasSubstr(" 6COMPILED 0 REUSED ")) << "a whole image is kept";

    for (const uint32_t field : {24u, 40u}) { // the records, then the block index
        core.Stop();
        std::string flash = GetFile(core.FlashImage());
        uint32_t offset;
        std::memcpy(&offset, flash.data() + kArea + field, sizeof offset);
        ASSERT_LT(offset, 0x9C000u);
        for (int i = 0; i < 16; ++i)
            flash[kArea + offset + i] ^= 0x5A;
        PutFile(core.FlashImage(), flash);
        core.Start();
        EXPECT_THAT(core.Type("RUN"), HasSubstr(" 6COMPILED 1 REUSED ")) << field;
    }
}

// A FUNCTION of the library is found in the stream as the program's are, from either image, at every call.
TEST(CompiledStream, RoutinesOfTheLibraryAndOfTheProgramCallEachOtherCompiled)
{
    CoreDriver core;
    core.Configure({"OPTION COMPILE ON"});
    PutFile(core.DriveA() / "lib.bas", "FUNCTION Fib%(n%)\n  IF n% < 2 THEN\n    Fib% = Twice%(n%) \\ 2\n  ELSE\n"
                                       "    Fib% = Fib%(n% - 1) + Fib%(n% - 2)\n  ENDIF\nEND FUNCTION\n");
    EXPECT_EQ(core.Type("LIBRARY LOAD \"lib\""), "");
    core.Store("FOR i% = 1 TO 3\n  PRINT Fib%(i% * 5);\nNEXT i%\nPRINT\nPRINT KX.INFO(COMPILE)\n"
               "FUNCTION Twice%(n%)\n  Twice% = n% * 2\nEND FUNCTION\n");
    const std::string output = core.Type("RUN");
    EXPECT_THAT(output, testing::StartsWith(" 5 55 610\n")) << output;
    const long long code = std::stoll(output.substr(output.find("CODE ") + 5));
    EXPECT_GT(code, 2000) << output;
}

// A FUNCTION whose body is long enough that its records take every entry of the records' cache, the entry of the
// statement that calls it among them: the calling statement goes on after each call with its own code and variables,
// a recursion and a string FUNCTION included.
TEST(CompiledStream, AStatementGoesOnAfterAFunctionWhoseRecordsTookItsEntry)
{
    std::string program = "DIM i%, a%, r%, t$\nFOR i% = 1 TO 3\n"
                          "  a% = a% + f%(i%) * 2 + i% + f%(0) * 3\n"
                          "  t$ = t$ + g$(i%) + CHR$(64 + i%)\n"
                          "NEXT i%\nPRINT a%; r%; \" \"; t$; KX.INFO(COMPILE)\nEND\n"
                          "FUNCTION f%(n%)\n  IF n% > 0 THEN r% = r% + f%(n% - 1)\n";
    for (int i = 0; i < 1500; ++i)
        program += i % 3 ? "  r% = r% + 1\n" : "  r% = r% - 1 + n%\n";
    program += "  f% = n% + 1\nEND FUNCTION\nFUNCTION g$(n%)\n";
    for (int i = 0; i < 300; ++i)
        program += "  r% = r% + 1\n";
    program += "  g$ = STR$(n%)\nEND FUNCTION\n";
    CoreDriver core;
    core.Configure({"OPTION COMPILE ON"});
    core.Store(program);
    const std::string output = core.Type("RUN");
    EXPECT_THAT(output, MatchesRegex(" 33 6906 1A2B3CCOMPILED 1 .*\n?")) << output;
}

} // namespace
} // namespace test
