// How a run on the core that ends in an error looks in the desktop program, whichever way the core reported it.

#include "host/editor/markers.h"
#include "tests/app/support/app_test.h"

namespace {

using testing::HasSubstr;

class CoreErrors : public test::AppTest {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_EDITION("rp2350");
        ChooseBoardAtStart("CorvalisRP2350");
        Start();
    }
};

// The core's preparation of the program finds it before the run, and says "Error:" where a run says "Error :".
TEST_F(CoreErrors, AFaultFoundBeforeTheRunMarksItsLine)
{
    Answer("Yes"); // the code window's check found it too: run anyway
    RunOnCore("PRINT \"a\"\nSUB 9x\nEND SUB\n");
    EXPECT_EQ(Status(), "Error in Line 2: Invalid identifier   (firmware core)");
    EXPECT_TRUE(host::HasErrorMarker(2));
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_THAT(dialogs.back().text, HasSubstr("Invalid identifier"));
}

} // namespace
