// Work that never waits for anything, and so never meets the usual places where the break key is seen: it must look
// for the key itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/core_driver.h"

namespace test {
namespace {

using testing::HasSubstr;

// Each would take minutes to hours to the end. The word that each prints is not in its text, which the console echoes.
constexpr const char* kLongWork[] = {
    "DIM m(11, 11) : FOR i = 0 TO 11 : m(i, i) = 2 : NEXT\nPRINT \"sta\" + \"rted\"\nPRINT MATH(M_DETERMINANT m())\n",
    "DIM m(11, 11), n(11, 11) : FOR i = 0 TO 11 : m(i, i) = 2 : NEXT\nPRINT \"sta\" + \"rted\"\nMATH M_INVERSE m(), "
    "n()\n",
    "DIM a(299999) : FOR i = 0 TO 299999 : a(i) = -i : NEXT\nPRINT \"sta\" + \"rted\"\nSORT a()\n",
};

TEST(LongWork, TheBreakKeyStopsDeterminantsInversesAndSorting)
{
    CoreDriver core;
    core.Configure({"OPTION PSRAM PIN GP8"}); // room for the large array
    for (const char* program : kLongWork) {
        core.Launch(program);
        core.WaitFor("started");
        EXPECT_THAT(core.Break(), testing::Not(HasSubstr("Error"))) << program;
        EXPECT_EQ(core.Type("PRINT 6 * 7"), " 42\n") << "the prompt works again after " << program;
    }
}

} // namespace
} // namespace test
