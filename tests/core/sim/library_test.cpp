// The core libraries as a host meets them: their exports, and changing from one to another within a process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>

#include "tests/support/core_driver.h"
#include "tests/support/process.h"

namespace test {
namespace {

using testing::HasSubstr;

TEST(CoreLibrary, EveryEditionExportsTheCoreApiAndNothingElse)
{
#define NAME_OF(function) #function,
    const std::vector<std::string> api = {QLN_CORE_API_FUNCTIONS(NAME_OF)};
#undef NAME_OF
    ASSERT_EQ(api.size(), 89u);
    for (const std::string& edition : BuiltEditions()) {
        Process nm({"nm", "-D", "-j", "--defined-only", CoreLibraryPath(edition)});
        ASSERT_EQ(nm.Wait(), 0);
        std::istringstream listing(nm.Output());
        const std::vector<std::string> exported(std::istream_iterator<std::string>(listing), {});
        EXPECT_THAT(exported, testing::UnorderedElementsAreArray(api)) << edition;
    }
}

TEST(CoreLibrary, SurvivesChangesOfEditionAndAHardFault)
{
    REQUIRE_EDITION("rp2350");
    REQUIRE_EDITION("zedu");
    CoreDriver core("rp2350");
    const unsigned empty_signature = QLN(qln_prog_sig)();
    core.Store("VAR RESTORE : PRINT kept");
    const unsigned signature = QLN(qln_prog_sig)();
    EXPECT_NE(signature, empty_signature);
    core.Configure({"kept = 42 : VAR SAVE kept"});

    for (int round = 0; round < 3; ++round) {
        core.Stop();
        {
            CoreDriver other("zedu");
            EXPECT_THAT(QLN(qln_build_info)(), HasSubstr("(ZEDU)"));
        }
        core.Start();
    }

    EXPECT_THAT(core.Type("POKE BYTE 0, 1"), HasSubstr("[Quillon] Hard fault: invalid memory access at &H00000000"));
    EXPECT_EQ(core.Type("RUN"), " 42\n");
    core.Restart();
    EXPECT_EQ(QLN(qln_prog_sig)(), signature);
    EXPECT_EQ(core.Type("RUN"), " 42\n");
}

TEST(CoreLibrary, AResetEndsARunningProgram)
{
    for (const std::string& edition : BuiltEditions()) {
        CoreDriver core(edition);
        core.Launch("PRINT \"running\" : DO : LOOP");
        core.WaitFor("running");
        EXPECT_EQ(QLN(qln_at_prompt)(), 0) << edition;
        const int boots = QLN(qln_boot_count)();
        QLN(qln_reset)();
        EXPECT_THAT(core.WaitForPrompt(), HasSubstr("Kestrel")) << edition;
        EXPECT_EQ(QLN(qln_boot_count)(), boots + 1) << edition;
    }
}

} // namespace
} // namespace test
