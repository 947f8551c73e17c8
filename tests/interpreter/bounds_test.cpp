// What a program cannot make the host interpreter hold, however long it runs or however large it asks.

#include "host/interpreter/core/console.h"
#include "platform/files.h"
#include "platform/heap_use.h"
#include "tests/support/host/headless_host.h"

#include <cstdlib>
#include <gmock/gmock.h>

namespace host {
namespace {

TEST(Bounds, ALineThatNeverEndsIsShownInPiecesAndNotKept)
{
    test::HeadlessHost host;
    host.Start("DO : PRINT \"xy\"; : n = n + 1 : LOOP UNTIL n = 200000\nPRINT \"|\"; LEN(STR$(n))");
    host.Settle();
    ASSERT_EQ(host.status, "Program finished");
    size_t printed = 0;
    for (const std::string& row : host.console) {
        EXPECT_LE(row.size(), size_t{1} << 16);
        printed += std::ranges::count(row, 'x');
    }
    EXPECT_EQ(printed, 200'000u) << "nothing is lost";
    EXPECT_GE(host.console.size(), 6u);
    EXPECT_THAT(host.console.back(), testing::EndsWith("xy| 6"));
}

TEST(Bounds, LineInputReadsALongLineWhole)
{
    test::HeadlessHost host;
    ASSERT_TRUE(platform::WriteFileAtomically(host.DriveA() / "long.txt", std::string(300'000, 'z') + "\r\nshort\n"));
    host.Run("OPEN \"long.txt\" FOR INPUT AS #1 : LINE INPUT #1, a$ : LINE INPUT #1, b$\n"
             "PRINT LEN(a$); RIGHT$(a$, 2); \" \"; b$; EOF(#1)");
    EXPECT_EQ(host.status, "Program finished");
    EXPECT_EQ(host.Output(), " 300000zz short 1\n");
}

TEST(Bounds, AVirtualBufferMayBeAsLargeAsItsSidesAllow)
{
    test::HeadlessHost host;
    host.Run("FRAME CREATE : FRAME PANEL 1, 0, 0, 10, 5\n"
             "FRAME VBUF 1, 2000, 1000 : PRINT FRAME(VW 1); FRAME(VH 1)\n"
             "FRAME VBUF 1, 10000, 10000 : PRINT FRAME(VW 1); FRAME(VH 1)\n"
             "FRAME VBUF 1, 10001, 5");
    EXPECT_THAT(host.Output(), testing::HasSubstr(" 2000 1000\n 10000 10000\n"));
    EXPECT_THAT(host.status, testing::StartsWith("Error in line 4: 10001 is invalid"));
}

TEST(Bounds, ATickPeriodOfAnyLengthIsArmed)
{
    test::HeadlessHost host;
    host.Run("SETTICK 3000000000, t : SETTICK 9.2E18, t, 2 : SETTICK 5, u, 3\n"
             "DO : LOOP UNTIL n > 0 : SETTICK 0, u, 3 : PRINT \"armed\"\n"
             "SUB t : PRINT \"tick\" : END SUB\n"
             "SUB u : n = n + 1 : END SUB");
    EXPECT_EQ(host.status, "Program finished");
    EXPECT_EQ(host.Output(), "armed\n") << "the long periods are not due, the short one is";
}

// Each test runs in a process of its own, so the budget set here is the only one it sees.
class MemoryBudget : public testing::Test {
protected:
    static constexpr size_t kBudgetMb = 64;

    void SetUp() override { setenv("QLN_MEMORY_BUDGET_MB", std::to_string(kBudgetMb).c_str(), 1); }
    void TearDown() override { unsetenv("QLN_MEMORY_BUDGET_MB"); }
};

// Programs that would take gigabytes, each by another way of growing: the run ends at the budget, the heap having
// grown by little more than it.
TEST_F(MemoryBudget, AProgramThatGrowsWithoutEndStopsAtTheBudget)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"new strings into an array",
         "DIM s$(10000000)\nFOR i = 1 TO 10000000\n  s$(i) = STRING$(1000, \"x\")\nNEXT"},
        {"one string copied into an array",
         "DIM s$(10000000)\na$ = STRING$(1000, \"x\")\nFOR i = 1 TO 10000000\n  s$(i) = a$\nNEXT"},
        {"a string that grows", "a$ = \"\"\nDO\n  a$ = a$ + STRING$(100000, \"y\")\nLOOP UNTIL LEN(a$) > 1E9"},
        {"the elements of a numeric array", "DIM a(1E12)\nFOR i = 1 TO 1E12 STEP 64\n  a(i) = i\nNEXT"},
        {"the text of an array that holds nothing yet", "DIM i%(2147483647)\nMATH V_PRINT i%()"},
        {"the text of a matrix's rows", "DIM m%(1000000000, 4)\nMATH M_PRINT m%()"},
        {"the elements of a two-dimensional array", "DIM b%(1000000, 1000)\nFOR i = 0 TO 1000\n  FOR j = 0 TO 1000000 STEP 64\n    b%(j, i) = 1\n  NEXT\nNEXT"},
    };
    for (const auto& [what, program] : cases) {
        test::HeadlessHost host;
        const size_t heap_before = platform::HeapBytesInUse();
        host.Run(program);
        EXPECT_THAT(host.status, testing::EndsWith("Not enough memory")) << what;
        EXPECT_LT(platform::HeapBytesInUse(), heap_before + (kBudgetMb + 16) * (1 << 20)) << what;
    }
}

TEST_F(MemoryBudget, WhatARunTookIsItsOwnAndTheNextRunStartsAfresh)
{
    test::HeadlessHost host;
    // Most of the budget, twice over in one session: the second run does not pay for the first.
    const std::string_view program = "DIM s$(20000)\nFOR i = 1 TO 20000\n  s$(i) = STRING$(1000, CHR$(65 + i MOD 26))\n"
                                     "NEXT\nPRINT LEN(s$(20000)); s$(19999) = s$(20000)";
    EXPECT_EQ(host.Run(program), " 1000 0\n");
    EXPECT_EQ(host.status, "Program finished");
    EXPECT_EQ(host.Run(program), " 1000 0\n");
    EXPECT_EQ(host.status, "Program finished");

    // Past the budget, an error that ON ERROR IGNORE swallows leaves the variable as it was.
    EXPECT_EQ(host.Run("ON ERROR IGNORE\nDIM s$(1000000)\nFOR i = 1 TO 1000000\n  s$(i) = STRING$(1000, \"z\")\n"
                       "  IF KX.ERRNO THEN EXIT FOR\nNEXT\nPRINT KX.ERRMSG$; LEN(s$(i)); i < 1000000"),
              "Not enough memory 0 1\n");
}

} // namespace
} // namespace host
