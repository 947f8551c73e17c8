// The program checker, which must find what would stop a run half-way and nothing else.

#include "host/interpreter/check/checker.h"
#include "host/interpreter/check/console_keys.h"
#include "host/interpreter/core/program/preparation.h"
#include "tests/support/host/headless_host.h"

#include <gmock/gmock.h>

namespace host {
namespace {

std::vector<int> ProblemLines(std::string_view program, CheckPurpose purpose = CheckPurpose::Simulation)
{
    test::HeadlessHost::Current().editor_text = program;
    CheckWholeProgram(purpose);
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
        {"? \"open\n", "Missing closing quote"},
        {"y = (1 + 2)) * 3\n", "Unexpected )"},
        {"LET y = (1 + 2\n", "Missing )"},
        {"a$ = LEFT$(\"abc\")\n", "LEFT$ needs 2 argument(s), not 1"},
        {"n = INSTR(\"abc\")\n", "INSTR needs 2 to 4 arguments, not 1"},
        {"SUB s(a, b)\nEND SUB\ns 1, 2, 3\n", "Too many arguments for S (it takes 2)"},
        {"MODE = 2\n", "MODE is a reserved word (an Kestrel command), so a line can't start with it: rename the "
                       "variable, e.g. modeVal"},
        {"GOTO nowhere\n", "GOTO: label or line NOWHERE not found"},
        {"OPTION EXPLICIT\nb = 1\n", "B is not declared (OPTION EXPLICIT is on)"},
        {"OPTION EXPLICIT\nTEXT 1, 2, CT\n", "CT is not declared (OPTION EXPLICIT is on)"},
    };
    for (const auto& [program, message] : kCases) {
        ProblemLines(program);
        ASSERT_EQ(g_CheckProblems.size(), 1u) << program;
        EXPECT_EQ(g_CheckProblems[0].message, message) << program;
    }
    EXPECT_THAT(ProblemLines("PRINT \"LEFT$(\" ' GOTO nowhere\nREM b = \"\n"), testing::IsEmpty());
    EXPECT_THAT(ProblemLines("OPTION EXPLICIT\nTEXT 1, 2, \"a\", CT\nPRINT KX.INFO(FREE SPACE)\n"), testing::IsEmpty());
    EXPECT_THAT(ProblemLines("b$ = MID$(\"abc\", 2)\nd$ = CWD$()\nSELECT CASE 1\nCASE 1\nEND SELECT\nIF 1 THEN\n"
                             "ELSE IF 2 THEN\nEND IF\nSUB s(a, b)\nEND SUB\ns 1\nTIMER = 0\n"),
                testing::IsEmpty());
}

// A character that the board's console takes for a key is what Check and Deploy's send refuses, in its words; the
// host interpreter takes it as any other.
TEST(Checker, FindsForADeploymentTheKeysThatTheSendRefuses)
{
    const test::HeadlessHost host;
    for (const std::string_view key : {"\x03", "\x1A", "\x1B", "\x7F", "\u0080", "\u0091", "\u009F"}) {
        const std::string program =
            "PRINT 1\nPRINT \"a" + std::string(key) + "b\"\nPRINT 2 ' " + std::string(key) + "\nPRINT 3\n";
        EXPECT_THAT(ProblemLines(program), testing::IsEmpty()) << program;
        EXPECT_THAT(ProblemLines(program, CheckPurpose::Deployment), testing::ElementsAre(2, 3)) << program;
        const std::optional<KeyInProgram> refusal = FindKeyInProgram(program);
        ASSERT_TRUE(refusal) << program;
        EXPECT_EQ(g_CheckProblems[0].message, refusal->message);
    }
    EXPECT_THAT(ProblemLines("PRINT \"caf\u00E9 \u00A0 ~\"\n", CheckPurpose::Deployment), testing::IsEmpty());
}

// They come from the board's keyword files, which must name every system value that the cores have.
TEST(Checker, TakesEverySystemValueOfTheBoardForOne)
{
    const test::HeadlessHost host;
    EXPECT_THAT(ProblemLines("OPTION EXPLICIT\nPRINT KX.VPOS, KX.PS2, KX.ONEWIRE, KX.CODE, KX.HPOS\n"), testing::IsEmpty());
}

// The checker scans a line's characters and looks its words up; it parses no expression and evaluates nothing, so a
// statement whose brackets, quotes and words are in order passes, and its fault is the run's to report.
TEST(Checker, LeavesTheFaultsOfAnExpressionToTheRun)
{
    const test::HeadlessHost host;
    EXPECT_THAT(ProblemLines("x = 3 +* 2\nDIM a(3)\na(2) = 4 5\nIF 1 + THEN PRINT 1\nDO WHILE 1 <\nLOOP\n"
                             "PRINT \"a\"; 3 +* 2\ny = 1 / 0\n"),
                testing::IsEmpty());
    EXPECT_THAT(ProblemLines("x = 3 +* LEFT$(\"a\")\n"), testing::ElementsAre(1));
    EXPECT_EQ(g_CheckProblems[0].message, "LEFT$ needs 2 argument(s), not 1");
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
