// LIST gives back text that the tokeniser turns into the same program.

#include "tests/support/core_driver.h"

#include <gtest/gtest.h>

namespace test {
namespace {

// Stores a program as typed, compares the whole of LIST ALL with kListing, then stores that
// listing and expects the same text again. The sample mixes spacing such as x=1:y = 2, which must
// survive, with a "?" that comes back as Print and a space. Words such as INTEGER, LENGTH, IS and
// HEAP keep their typed case, while INFO in KX.INFO does not. A change to either text needs its
// counterpart changed too.
constexpr std::string_view kProgram = R"(' every kind of element a line can hold
CONST limit% = 10
DIM a(3) AS INTEGER, s$ LENGTH 20, g!(2, 2)
?"hello";: x=1:y = 2 ' a note
FOR i=1 TO limit% STEP 2:PRINT i;:NEXT i
IF x>0 THEN PRINT "pos" ELSE PRINT "neg"
SELECT CASE x
CASE IS < 0,1 TO 5
  PRINT "in" + CHR$(65)
END SELECT
DO WHILE x < 3 : INC x : LOOP UNTIL x >= 3
here: DATA 1, "two", 3.5e6, &HFF
FUNCTION f(a AS FLOAT) AS STRING
  f = STR$(a) + MID$("abc", 2, 1)
END FUNCTION
/* a block
of comments
*/
100 PRINT f(2); KX.INFO(HEAP) > 0 : GOTO here
)";

// Keywords in the listing's case, "?" spelled out, and the rest as it was typed.
constexpr std::string_view kListing = R"(' every kind of element a line can hold
Const limit% = 10
Dim a(3) As INTEGER, s$ LENGTH 20, g!(2, 2)
Print "hello";: x=1:y = 2 ' a note
For i=1 To limit% Step 2:Print i;:Next i
If x>0 Then Print "pos" Else Print "neg"
Select Case x
Case IS < 0,1 To 5
  Print "in" + Chr$(65)
End Select
Do While x < 3 : Inc x : Loop Until x >= 3
here: Data 1, "two", 3.5e6, &HFF
Function f(a As FLOAT) As STRING
  f = Str$(a) + Mid$("abc", 2, 1)
End Function
/* a block
of comments
*/
100 Print f(2); KX.Info(HEAP) > 0 : GoTo here
)";

TEST(Listing, AListedProgramStoresAsItself)
{
    REQUIRE_EDITION("rp2350");
    CoreDriver core;
    core.Store(std::string(kProgram));
    EXPECT_EQ(core.Type("LIST ALL"), kListing);
    // The second round feeds LIST its own output, so a listing that altered a little more each
    // time would fail here.
    core.Store(std::string(kListing));
    EXPECT_EQ(core.Type("LIST ALL"), kListing);
}

} // namespace
} // namespace test
