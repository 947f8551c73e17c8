// The program checker, which must find what would stop a run half-way and nothing else.

#include "host/interpreter/check/checker.h"
#include "host/interpreter/core/program/preparation.h"
#include "tests/support/host/headless_host.h"

#include <gmock/gmock.h>

namespace host {
namespace {

std::vector<int> ProblemLines(std::string_view program)
{
    test::HeadlessHost::Current().editor_text = program;
    CheckWholeProgram();
    std::vector<int> lines;
    for (const CheckProblem& problem : g_CheckProblems)
        lines.push_back(problem.source_line);
    return lines;
}

TEST(Checker, KnowsWhatOptionExplicitCountsAsDeclared)
{
    const test::HeadlessHost host;
    EXPECT_THAT(ProblemLines("OPTION EXPLICIT\nDIM count, point\nPRINT GP0, GP29, count%, point.x\n"
                             "PRINT GP123\nPRINT GPA1\nDIM AS INTEGER total, t(2)\nPRINT total, t(1)\n"),
                testing::ElementsAre(4, 5));
}

TEST(Checker, ListsEachKindOfProblemOnItsLine)
{
    const test::HeadlessHost host;
    const std::pair<const char*, const char*> kCases[] = {
        {"PRINT \"open\n", "Missing closing quote"},
        {"a$ = LEFT$(\"abc\")\n", "LEFT$ needs 2 argument(s), not 1"},
        {"GOTO nowhere\n", "GOTO: label or line NOWHERE not found"},
        {"OPTION EXPLICIT\nb = 1\n", "B is not declared (OPTION EXPLICIT is on)"},
    };
    for (const auto& [program, message] : kCases) {
        ProblemLines(program);
        ASSERT_EQ(g_CheckProblems.size(), 1u) << program;
        EXPECT_EQ(g_CheckProblems[0].message, message) << program;
    }
    EXPECT_THAT(ProblemLines("PRINT \"LEFT$(\" ' GOTO nowhere\nREM b = \"\n"), testing::IsEmpty());
}

// The checker must refuse at least what a run would refuse before it evaluated anything, in the run's own words.
TEST(Checker, RefusesTheExpressionsThatTheInterpreterCannotParse)
{
    const test::HeadlessHost host;
    const std::pair<const char*, const char*> kRefused[] = {
        {"x = 3 +* 2\n", "Syntax error near '* 2'"},           {"LET y = (1 + 2\n", "Missing )"},
        {"DIM a(3)\na(2) = 4 5\n", "Syntax error near '5'"},   {"IF 1 + THEN PRINT 1\n", "Expression expected"},
        {"IF 1 THEN z = 2 ** 3\n", "Syntax error near '* 3'"}, {"DO WHILE 1 <\nLOOP\n", "Expression expected"},
        {"DO\nLOOP UNTIL AND 2\n", "Syntax error near '2'"},   {"PRINT 1 : w = / 2\n", "Syntax error near '/ 2'"},
        {"PRINT \"a\"; 3 +* 2\n", "Syntax error near '* 2'"},  {"? #1, TAB(3); (2\n", "Missing )"},
    };
    for (const auto& [program, message] : kRefused) {
        ProblemLines(program);
        ASSERT_FALSE(g_CheckProblems.empty()) << program;
        EXPECT_EQ(g_CheckProblems[0].message, message) << program;
    }
    EXPECT_THAT(
        ProblemLines("DIM a(3)\nx = -3 + 2 * (a(1) - 1) ^ 2 : a(2) = NOT x\nIF x > 1 AND x < 9 THEN y = 1 ELSE 20\n"
                     "DO WHILE x < 3 : x = x + 1 : LOOP\nmsg$ = \"a+*b\" + LEFT$(\"ab\", 1)\n"
                     "20 y = &HFF OR &B101 : TIMER = 0\nPRINT #2, x; TAB(4) y, @(1, 2) \"z\"; : PRINT\n"),
        testing::IsEmpty());
}

TEST(Checker, TakesTheRestOfAStepperGcLineAsGcode)
{
    const test::HeadlessHost host;
    EXPECT_THAT(ProblemLines("OPTION EXPLICIT\nSTEPPER GC G1 X10 (to the end) Y2.5 F300 : PRINT y\n"),
                testing::ElementsAre(2));
    EXPECT_EQ(g_CheckProblems[0].message, "Y is not declared (OPTION EXPLICIT is on)");
}

TEST(Checker, KnowsThatMsgboxIsSimulated)
{
    const test::HeadlessHost host;
    EXPECT_THAT(ProblemLines("x = MSGBOX(\"Save?\", \"Yes\", \"No\")\ny = MSGBOX(\"m\")\n"), testing::ElementsAre(2));
    EXPECT_EQ(g_CheckProblems[0].message, "MSGBOX needs 2 to 5 arguments, not 1");
}

} // namespace
} // namespace host
