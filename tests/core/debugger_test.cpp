/*
 * Exercises the debugger interface of the firmware core with short BASIC programs. Launch only
 * sends RUN and returns, so the program goes on beside the test until a breakpoint, step, watch or
 * pause request parks it; AwaitPause then gives the line that is about to run. Except in the test
 * that asks while a loop is running, values are compared when the program is parked, and a view
 * number looks that many executed lines back.
 */
#include "tests/support/core_driver.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

class CoreDebugger : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION("rp2350");
        core.emplace();
    }

    void Launch(std::string_view program, std::initializer_list<int> breakpoints = {})
    {
        core->Store(program);
        QLN(qln_dbg_reset)();
        for (const int line : breakpoints)
            QLN(qln_dbg_break)(line, 1);
        core->Send("RUN\r");
    }

    int AwaitPause()
    {
        core->Await([] { return QLN(qln_dbg_paused)() != 0; }, "a pause");
        return QLN(qln_dbg_paused)();
    }

    // Use it only where another pause will follow: a program that runs to its end would leave
    // AwaitPause waiting.
    int Continue()
    {
        QLN(qln_dbg_go)();
        return AwaitPause();
    }

    static std::vector<int> Lines(int (*query)(int*, int), int max)
    {
        std::vector<int> lines(max);
        lines.resize(query(lines.data(), max));
        return lines;
    }

    static std::string Variables(int view = 0)
    {
        std::string text(65536, '\0');
        // A negative result is taken as 0, so it gives an empty text and not an enormous resize.
        text.resize(std::max(QLN(qln_dbg_vars)(view, text.data(), 65536), 0));
        return text;
    }

    static std::string Value(const char* expression, int view = 0)
    {
        char text[400];
        QLN(qln_dbg_value)(expression, view, text, sizeof text);
        return text;
    }

    static std::string Hit()
    {
        char text[512];
        const int slot = QLN(qln_dbg_watch_hit)(text, sizeof text);
        return std::to_string(slot) + " " + text;
    }

    std::optional<test::CoreDriver> core;
};

TEST_F(CoreDebugger, StopsAtABreakpointOnEveryPassAndKnowsWhatRanBefore)
{
    Launch("' a comment never stops\n\nFOR i = 1 TO 3\n  a = i * 10\n  b$ = STR$(a)\nNEXT\n", {1, 2, 5});
    EXPECT_EQ(AwaitPause(), 5);
    EXPECT_EQ(Continue(), 5);
    EXPECT_THAT(Lines(QLN(qln_dbg_history), 10), ElementsAre(5, 4, 6, 5, 4, 3));

    EXPECT_THAT(Variables(), HasSubstr("A\tFLOAT\t20\tglobal\n"));
    EXPECT_THAT(Variables(1), HasSubstr("A\tFLOAT\t10\tglobal\n"));
    EXPECT_THAT(Variables(2), HasSubstr("B$\tSTRING\t\"10\"\tglobal\n"));
    EXPECT_THAT(Variables(3), Not(HasSubstr("B$")));
    EXPECT_EQ(Variables(99), "");
    EXPECT_EQ(Value("i", 2), "1");
}

TEST_F(CoreDebugger, StepsIntoAndOverARecursiveFunction)
{
    Launch("x = Fact(4)\ny = Fact(3)\nEND\nFUNCTION Fact(n)\n  IF n < 2 THEN Fact = 1 : EXIT FUNCTION\n"
           "  Fact = n * Fact(n - 1)\nEND FUNCTION\n",
           {1});
    ASSERT_EQ(AwaitPause(), 1);
    QLN(qln_dbg_step_over)();
    EXPECT_EQ(AwaitPause(), 2);
    EXPECT_EQ(Value("x"), "24");

    for (const int line : {5, 6, 5}) {
        QLN(qln_dbg_step)();
        EXPECT_EQ(AwaitPause(), line);
    }
    EXPECT_THAT(Lines(QLN(qln_dbg_calls), 64), ElementsAre(6, 2));
    EXPECT_EQ(Value("n"), "2");
    EXPECT_THAT(Variables(), HasSubstr("N\tFLOAT\t3\tFACT\n"));
}

TEST_F(CoreDebugger, EvaluatesElementsAndMembersOrSaysWhyNot)
{
    Launch("OPTION BASE 1\nTYPE Point\n x AS INTEGER\n v(2) AS FLOAT\nEND TYPE\n"
           "DIM p AS Point, q(3) AS Point, m%(2, 3), s$(2) LENGTH 5\nCONST k = 2\n"
           "p.x = 5 : p.v(2) = 1.5 : q(2).x = 9 : m%(2, 3) = 7 : s$(2) = \"hi\" + CHR$(200)\nEND\n",
           {9});
    AwaitPause();
    const std::pair<const char*, const char*> kCases[] = {
        {"p.x", "5"},
        {"P.v(k)", "1.5"},
        {"q(k).x", "9"},
        {" m%(2,3", "7"},
        {"s$(2)", "\"hi?\""},
        {"m%", "(an array: give an element)"},
        {"m%()", "(an array: give an element)"},
        {"m%(1)", "(M% has 2 dimensions)"},
        {"m%(0,1)", "(index out of bounds)"},
        {"m%(99999999999999999999,1)", "(index out of bounds)"},
        {"m%(j,1)", "(no variable J here)"},
        {"k$", "(no variable K$ here)"},
        {"p", "(a structure: give a member, e.g. P.member)"},
        {"q", "(an array of structures: give an element, e.g. Q(1).member)"},
        {"p.z", "(POINT has no member Z)"},
        {"p.v", "(an array: give an element)"},
        {"k + 1", "(only a variable or an array element, on the firmware core)"},
        {"a_name_that_is_longer_than_any_variable", "(no variable A_NAME_THAT_IS_LONGER_THAN_ANY_VARIABLE here)"},
    };
    for (const auto& [expression, text] : kCases)
        EXPECT_EQ(Value(expression), text) << expression;

    for (const char* line : {"K\tCONST INTEGER\t2\t", "M%\tINTEGER\tarray (2, 3)\t", "Q\tSTRUCT\tAS POINT (3)\t",
                             "P.X\tINTEGER\t5\t", "Q().V\tFLOAT\tarray (3) of (2)\t"})
        EXPECT_THAT(Variables(), HasSubstr(line));
}

TEST_F(CoreDebugger, WatchesFireOnceAndTheLowestSlotReports)
{
    QLN(qln_dbg_watch_set)(3, "A()", 1, "");
    QLN(qln_dbg_watch_set)(1, "I", 4, "5");
    QLN(qln_dbg_watch_set)(2, "I", 5, "4");
    QLN(qln_dbg_watch_set)(0, "T$", 2, "");
    Launch("DIM A(4, 2)\nFOR i = 1 TO 9\n  t$ = STR$(i)\n  IF i = 7 THEN A(3, 1) = 7\nNEXT\n");
    EXPECT_EQ(AwaitPause(), 3);
    EXPECT_EQ(Hit(), "1 Break On: I reached the target (4 -> 5)");
    EXPECT_EQ(Continue(), 5);
    EXPECT_EQ(Hit(), "3 Break On: A() changed at A(3,1) (0 -> 7)");
    QLN(qln_dbg_go)();
    core->WaitForPrompt();
    EXPECT_EQ(Value("i"), "10");
}

TEST_F(CoreDebugger, ServesValuesWhileRunningAndAdmitsAnIncompleteView)
{
    Launch("DO\n  a = a + 1 : b = b + 1 : c = c + 1\nLOOP\n");
    // The text "..." has only characters that the number test admits, so it is ruled out
    // separately.
    core->Await(
        [] { return Value("a").find_first_not_of("0123456789.e+") == std::string::npos && Value("a") != "..."; });
    core->Await([] { return Variables().find("B\tFLOAT") != std::string::npos; });

    QLN(qln_dbg_watch_set)(0, "a", 3, "");
    const double start = std::atof(Value("a").c_str());
    core->Await([&] { return std::atof(Value("a").c_str()) > start + 1e5; });
    QLN(qln_dbg_pause)();
    AwaitPause();
    EXPECT_THAT(Variables(10), Not(StartsWith("#partial")));
    // So far back the view can't be whole, and its first line has to say so.
    EXPECT_THAT(Variables(5000), StartsWith("#partial\n"));
}

TEST_F(CoreDebugger, AResetFreesAParkedProgramAndForgetsTheBreakpoints)
{
    Launch("PRINT 1\n", {1});
    AwaitPause();
    EXPECT_EQ(QLN(qln_dbg_break)(0, 1), 1);
    EXPECT_EQ(QLN(qln_dbg_break)(65536, 1), 1);
    QLN(qln_reset)();
    EXPECT_EQ(QLN(qln_dbg_paused)(), 0);
    core->WaitForPrompt();
    EXPECT_EQ(core->Type("RUN"), " 1\n");
}

} // namespace
