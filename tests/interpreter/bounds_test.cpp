// What a program cannot make the host interpreter hold, however long it runs or however large it asks.

#include "host/interpreter/core/console.h"
#include "platform/files.h"
#include "tests/support/host/headless_host.h"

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

TEST(Bounds, LineInputStopsAtALineTooLongToBeOne)
{
    test::HeadlessHost host;
    ASSERT_TRUE(platform::WriteFileAtomically(host.DriveA() / "long.txt", std::string(100'000, 'z') + "\nshort\n"));
    ASSERT_TRUE(platform::WriteFileAtomically(host.DriveA() / "wide.txt", std::string(60'000, 'w') + "\nnext\n"));
    host.Run("OPEN \"wide.txt\" FOR INPUT AS #1 : LINE INPUT #1, a$ : LINE INPUT #1, b$ : PRINT LEN(a$); b$\n"
             "OPEN \"long.txt\" FOR INPUT AS #2 : LINE INPUT #2, c$");
    EXPECT_EQ(host.Output(), " 60000next\n");
    EXPECT_EQ(host.status, "Error in line 2: Line is too long");
}

TEST(Bounds, AVirtualBufferCannotTakeThePCsMemory)
{
    test::HeadlessHost host;
    host.Run("FRAME CREATE : FRAME PANEL 1, 0, 0, 10, 5\n"
             "FRAME VBUF 1, 80, 10000 : FRAME VBUF 1, 10000, 100 : PRINT FRAME(VW 1); FRAME(VH 1)\n"
             "FRAME VBUF 1, 10000, 10000");
    EXPECT_THAT(host.Output(), testing::HasSubstr(" 10000 100\n"));
    EXPECT_EQ(host.status, "Error in line 3: Not enough memory");
}

TEST(Bounds, ATickPeriodIsAsLongAsABoardAllows)
{
    test::HeadlessHost host;
    host.Run("SETTICK 2147483647, t : SETTICK 0, t\nSETTICK 9.2E18, t\nSUB t : PRINT \"tick\" : END SUB");
    EXPECT_EQ(host.Output(), "");
    EXPECT_THAT(host.status,
                testing::MatchesRegex("Error in line 2: 9[0-9]{18} is invalid \\(valid is 0 to 2147483647\\)"));
}

} // namespace
} // namespace host
