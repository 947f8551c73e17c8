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

} // namespace
} // namespace host
