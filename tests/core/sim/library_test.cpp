// The core libraries as a host meets them: their exports, and changing from one to another within a process.
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <malloc.h>
#include <sstream>
#include <unistd.h>

#include "tests/support/core_driver.h"
#include "tests/support/process.h"

namespace test {
namespace {

using testing::HasSubstr;

// Compares the names in each library's dynamic symbol table with the API list. The match works
// both ways: a missing function fails, and so does a stray symbol that slipped out.
TEST(CoreLibrary, EveryEditionExportsTheCoreApiAndNothingElse)
{
#define NAME_OF(function) #function,
    const std::vector<std::string> api = {QLN_CORE_API_FUNCTIONS(NAME_OF)};
#undef NAME_OF
    // Guards the list itself. A function dropped from both the list and the libraries would pass
    // the comparison below, so a change of the API has to change this number too.
    ASSERT_EQ(api.size(), 90u);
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
    // Prints a variable that is saved separately, so the 42 shows that both the program and the
    // saved value survived.
    core.Store("VAR RESTORE : PRINT kept");
    const unsigned signature = QLN(qln_prog_sig)();
    EXPECT_NE(signature, empty_signature);
    core.Configure({"kept = 42 : VAR SAVE kept"});

    for (int round = 0; round < 3; ++round) {
        core.Stop();
        {
            // The first core is stopped before this one is loaded, and this one is gone at the end
            // of the block, before the first starts again. The build info confirms that the calls
            // now reach the other library.
            CoreDriver other("zedu");
            EXPECT_THAT(QLN(qln_build_info)(), HasSubstr("(ZEDU)"));
        }
        core.Start();
    }

    EXPECT_THAT(core.Type("POKE BYTE 0, 1"), HasSubstr("[Quillon] Hard fault: invalid memory access at &H00000000"));
    EXPECT_EQ(core.Type("RUN"), " 42\n");
    // The first RUN follows the fault's own reboot; this restart checks that program and variable
    // also come back after a full stop.
    core.Restart();
    EXPECT_EQ(QLN(qln_prog_sig)(), signature);
    EXPECT_EQ(core.Type("RUN"), " 42\n");
}

TEST(CoreLibrary, AResetEndsARunningProgram)
{
    for (const std::string& edition : BuiltEditions()) {
        CoreDriver core(edition);
        // Launched rather than typed, because the endless loop never returns to the prompt. Only
        // the reset can end it.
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

namespace test {
namespace {

// AddressSanitizer keeps freed blocks in quarantine and shadows all the memory the process has touched, so the
// resident size grows without a leak; its allocator's own count of the bytes in use stays true.
#ifdef __SANITIZE_ADDRESS__
extern "C" size_t __sanitizer_get_current_allocated_bytes(); // the sanitizer's runtime; GCC ships no header for it
constexpr bool kResidentSizeTells = false;
size_t HeapInUse() { return __sanitizer_get_current_allocated_bytes(); }
#else
constexpr bool kResidentSizeTells = true;
// Large blocks that glibc maps on their own are not in this figure; they show in the resident size
// instead.
size_t HeapInUse() { return mallinfo2().uordblks; }
#endif

// What the process holds that a core could fail to give back.
struct Holdings {
    int files = 0; // sockets included
    int threads = 0;
    size_t heap = 0;     // bytes in use
    size_t resident = 0; // bytes

    static Holdings Now()
    {
        Holdings now;
        // The iterator holds a descriptor of its own while it counts. It is there in both
        // snapshots, so it cancels out in the comparison.
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            ++now.files;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
            ++now.threads;
        now.heap = HeapInUse();
        std::ifstream statm("/proc/self/statm");
        size_t pages = 0;
        // The first field is the total size and the second the resident pages, so the second read
        // replaces the first.
        statm >> pages >> pages;
        now.resident = pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
        return now;
    }
};

// Files and threads must match exactly, while memory gets some slack for the allocator: 1 MB of
// heap and 32 MB resident. Over 1,000 reboots, a leak of 1,049 bytes per boot already exceeds the
// heap's share.
void ExpectNothingGained(const Holdings& before, const Holdings& after, std::string_view what)
{
    EXPECT_EQ(after.files, before.files) << what;
    EXPECT_EQ(after.threads, before.threads) << what;
    EXPECT_LT(after.heap, before.heap + (1 << 20)) << what;
    if (kResidentSizeTells) {
        EXPECT_LT(after.resident, before.resident + (32 << 20)) << what;
    }
}

TEST(CoreLibrary, AThousandRebootsLeakNoMemoryThreadOrFile)
{
    REQUIRE_EDITION("rp2350");
    CoreDriver core("rp2350");
    const auto reboot = [&] {
        QLN(qln_reset)();
        core.WaitForPrompt();
    };
    // Lets one-time allocations and caches settle, so that the first snapshot holds only the
    // steady state.
    for (int boot = 0; boot < 20; ++boot)
        reboot();
    const Holdings before = Holdings::Now();
    const int boots = QLN(qln_boot_count)();
    for (int boot = 0; boot < 1000; ++boot)
        reboot();
    EXPECT_EQ(QLN(qln_boot_count)(), boots + 1000);
    ExpectNothingGained(before, Holdings::Now(), "after 1,000 reboots");
}

TEST(CoreLibrary, AHundredChangesOfEditionLeakNoMemoryThreadFileOrSocket)
{
    const std::vector<std::string> editions = BuiltEditions();
    const auto change = [&](int round) {
        // The driver lives for one round only, so each round loads a core, runs it and unloads it
        // again.
        CoreDriver core(editions[round % editions.size()]);
        core.Type("PRINT 1");
    };
    // One round for each edition first, so that the cost of loading a library for the first time
    // is not taken for a leak.
    for (int round = 0; round < int(editions.size()); ++round)
        change(round);
    const Holdings before = Holdings::Now();
    for (int round = 0; round < 100; ++round)
        change(round);
    ExpectNothingGained(before, Holdings::Now(), "after 100 changes of edition");
}

} // namespace
} // namespace test
