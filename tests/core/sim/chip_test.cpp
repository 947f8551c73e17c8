// The simulated chip under a stand-in firmware (tests/probe/), whose scenarios print what they saw in hexadecimal.
#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/support/core_driver.h"

namespace test {
namespace {

using testing::HasSubstr;

// Every test starts with a freshly booted core that runs the probe library, so boot counts and
// memory begin anew. The driver sits in an optional because it can only be built in SetUp, after
// the edition check.
class Chip : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION("rp2350");
        core.emplace("rp2350", CoreOptions{.library = DriverPath("probe_core.so")});
    }

    // Waits for the prompt after the reset, so that the next Type meets a firmware that is ready
    // to read. Each call adds one to the boot count.
    void Reset()
    {
        QLN(qln_reset)();
        core->WaitForPrompt();
    }

    std::optional<CoreDriver> core;
};

TEST_F(Chip, RunsInterruptsClocksAndJumps)
{
    // Scenario and its whole output. The figures are hexadecimal: 3E8 is 1,000, and 1F4 2DC6C00 is
    // 500 and 48,000,000.
    const std::pair<const char*, const char*> kCases[] = {
        {"read rom", "0 FFFFFFFFFFFF0000 "},
        {"jump", "1 "},
        {"jump from interrupt", "0 "},
        {"mask", "0 1 0 "},
        {"fill alarms", "10 1 11 "},
        {"one-shot", "0 "},
        {"follow tick", "1 "},
        {"edges", "C 0 8 "},
        {"chip time", "3E8 "},
        {"virtual time", "33 1 "},
        {"identify", "EF 40 18 D 5D 40 "},
        {"ask", "0 1 2673C0 E6613890 1 "},
        {"pio joined fifo", "8 1 "},
        {"pio read waits", "7 0 1 "},
        {"pio feed and read", "0 0 "},
        {"pio irq wait", "1 0 1 0 "},
        {"pio neighbours", "2 55 "},
        {"pio autopull", "0 34 "},
        {"dma ring", "1 2 3 4 1 2 3 4 0 "},
        {"adc tick", "1F4 2DC6C00 "},
        {"ps2 parity", "2 61 64 64 0 "},
    };
    for (const auto& [scenario, expected] : kCases) {
        EXPECT_EQ(core->Type(scenario), expected) << scenario;
        // What a scenario leaves behind, such as masked interrupts or claimed alarms, must not
        // reach the next one.
        Reset();
    }
}

// Of the seven figures, the second and third fall back to 0 at a reboot while 11 and 22 stay. The
// last is 1 only after the watchdog's reboot. The count of 3 is made up of the first start, the
// watchdog and the Reset.
TEST_F(Chip, RebootRestoresGlobalsAndRegistersButKeepsMemory)
{
    core->Type("dirty");
    EXPECT_EQ(core->Type("state"), "0 5 8 11 22 1 0 ");
    core->Type("watchdog");
    EXPECT_EQ(core->Type("state"), "1 0 0 11 22 1 1 ");
    Reset();
    EXPECT_EQ(core->Type("state"), "1 0 0 11 22 1 0 ");
    EXPECT_EQ(QLN(qln_boot_count)(), 3);
}

TEST_F(Chip, FaultsRestartTheFirmwareAndSpareTheHost)
{
    const std::pair<const char*, const char*> kCases[] = {
        {"write rom", "\n[Quillon] Hard fault: invalid memory access at &H00000004 - restarting\n"},
        {"read past rom", "access at &H00008000"},
        {"fault in interrupt", "access at &H00009000"},
        {"overflow", "Hard fault: invalid memory access"},
        {"trap", "Hard fault: invalid instruction"},
        {"panic", "*** SDK panic: oh no"},
    };
    // No Reset is needed here, since each fault reboots the firmware by itself, and by exactly one
    // boot. Running one-shot afterwards shows that interrupts still work after a fault, even one
    // raised inside a handler.
    for (const auto& [scenario, message] : kCases) {
        const int boots = QLN(qln_boot_count)();
        EXPECT_THAT(core->Type(scenario), HasSubstr(message));
        EXPECT_EQ(QLN(qln_boot_count)(), boots + 1) << scenario;
        EXPECT_EQ(core->Type("one-shot"), "0 ") << "no interrupts after " << scenario;
    }
}

// The CRC of the 1-Wire device search is the real one, not a stop.
TEST_F(Chip, TheOneWireSearchChecksWithoutARestart)
{
    // A fault would restart the firmware and raise the count, so an unchanged count shows that the
    // search ran through.
    const int boots = QLN(qln_boot_count)();
    EXPECT_EQ(core->Type("search crc"), "0 ");
    EXPECT_EQ(QLN(qln_boot_count)(), boots);
}

TEST_F(Chip, FaultsOfTheHostAreNotSwallowed)
{
    // The threadsafe style runs the test binary again for the child instead of going on from a
    // bare fork, which could inherit locks held by other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The same address as in the "write rom" scenario, where the firmware's fault is caught and
    // reported. Here the host itself writes, and the process has to die. The volatile keeps the
    // compiler from reasoning about the constant.
    volatile uintptr_t address = 4;
    EXPECT_DEATH(*reinterpret_cast<volatile int*>(address) = 1, "");
}

TEST_F(Chip, ResetAndStopEndEveryWait)
{
    for (const char* scenario : {"sleep\r", "spin\r"}) {
        core->Send(scenario);
        // Neither typed name contains "ing", so an echo of the input cannot end this wait; only
        // the scenario's own output can.
        core->WaitFor("ing");
        Reset();
        core->Send(scenario);
        core->WaitFor("ing");
        QLN(qln_stop)();
        EXPECT_EQ(QLN(qln_is_running)(), 0);
        core->Start();
    }
}

TEST_F(Chip, HandsI2cTransfersToTheHostAndAnswersTheWiiItself)
{
    EXPECT_EQ(core->Type("i2c too long"), "FFFFFFFFFFFFFFFF ") << "nobody serves the bus yet";
    QLN(qln_i2c_host)(1);
    EXPECT_EQ(core->Type("i2c too long"), "FFFFFFFFFFFFFFFF ");

    // Sent without waiting for the prompt: the scenario blocks until this side has answered both
    // of its transfers.
    core->Send("lm75\r");
    const auto answer = [&](int expected_is_read, const std::vector<uint8_t>& reply) {
        int bus = -1, address = -1, is_read = -1, length = -1;
        // The 0xEE makes the later check for 0 meaningful, since a buffer that was never filled
        // would otherwise pass as a written zero.
        uint8_t data[1024] = {0xEE};
        core->Await([&] { return QLN(qln_i2c_pending)(&bus, &address, &is_read, &length, data) == 1; }, "a transfer");
        EXPECT_EQ(bus, 1);
        EXPECT_EQ(address, 0x48);
        EXPECT_EQ(is_read, expected_is_read);
        EXPECT_EQ(length, expected_is_read ? 2 : 1);
        if (!expected_is_read) {
            EXPECT_EQ(data[0], 0);
        }
        QLN(qln_i2c_answer)(1, reply.data());
        QLN(qln_i2c_answer)(0, nullptr); // no longer waiting: ignored
    };
    answer(0, {});
    answer(1, {0x19, 0x80});
    // One byte written, two bytes read, then the two bytes of the reply.
    EXPECT_THAT(core->WaitForPrompt(), HasSubstr("1 2 19 80 "));

    // FFFFFFFFFFFFFFFE is -2, which tells a timeout from the -1 of a refused transfer. The
    // measured time may come out as 10 or 11.
    const std::string timed_out = core->Type("i2c unanswered");
    EXPECT_THAT(timed_out, testing::AnyOf("FFFFFFFFFFFFFFFE A ", "FFFFFFFFFFFFFFFE B ")) << "after about a second";

    const int boots = QLN(qln_boot_count)();
    core->Send("i2c unanswered\r");
    int bus, address, is_read, length;
    uint8_t data[1024];
    core->Await([&] { return QLN(qln_i2c_pending)(&bus, &address, &is_read, &length, data) == 1; }, "a transfer");
    // The reset arrives while the firmware waits for an answer. It must end that wait and withdraw
    // the transfer, so that nothing is pending afterwards.
    Reset();
    EXPECT_EQ(QLN(qln_boot_count)(), boots + 1);
    EXPECT_EQ(QLN(qln_i2c_pending)(&bus, &address, &is_read, &length, data), 0);
    EXPECT_EQ(core->Type("i2c too long"), "FFFFFFFFFFFFFFFF ") << "a reboot switches the hand-over off";

    EXPECT_EQ(core->Type("wii"), "A4 20 1 1 FF FF ");
    EXPECT_EQ(core->Type("idle spi"), "FF FF ");
}

TEST_F(Chip, UnloadingGivesTheSignalsBack)
{
    const auto handlers = [] {
        std::vector<void (*)(int)> all;
        for (int signal = 1; signal <= SIGRTMAX; ++signal) {
            // Zeroed first because sigaction fails for the signal numbers that the C library keeps
            // to itself; those then read as SIG_DFL.
            struct sigaction action {};
            sigaction(signal, nullptr, &action);
            all.push_back(action.sa_handler);
        }
        return all;
    };
    const auto while_loaded = handlers();
    core->Stop();
    // Shows that the core had installed handlers at all; without this the loop below could pass
    // with nothing to give back.
    EXPECT_NE(handlers(), while_loaded);
    // No handler may point into the library, which lay below 4 GB.
    for (const auto handler : handlers())
        EXPECT_TRUE(handler == SIG_DFL || handler == SIG_IGN || reinterpret_cast<uintptr_t>(handler) > UINT32_MAX);
}

TEST_F(Chip, FlashFollowsNorRulesAndAShortImageStaysErased)
{
    core->Stop();
    // An image of a single byte. After the store the file has the full 16 MB, with 42 from the
    // image in front and FF where the image had ended.
    ASSERT_TRUE(platform::WriteFileAtomically(core->FlashImage(), "\x42"));
    core->Start();
    core->Type("program flash");
    core->Stop();
    EXPECT_EQ(std::filesystem::file_size(core->FlashImage()), 16u << 20);
    core->Start();
    EXPECT_EQ(core->Type("show flash"), "42 FF 0 55 ");
}

// Each store that the image cannot take is told on the board's console, and to the host, once.
TEST_F(Chip, AFailedFlashWriteIsReportedAtEachStoreAndMadeUpFor)
{
    // A directory in the image's place makes every store fail until it is removed below.
    std::filesystem::create_directory(core->FlashImage());
    testing::internal::CaptureStderr();
    const std::string told = core->Type("program flash");
    const std::string report = testing::internal::GetCapturedStderr();
    constexpr std::string_view kTold = "\n[Quillon] The flash image cannot be written (Permission denied): nothing "
                                       "will be kept\n";
    EXPECT_EQ(told, kTold);
    EXPECT_THAT(report, testing::StartsWith("[Quillon] The flash image " + core->FlashImage().string() +
                                            " cannot be written (Permission denied)"));
    EXPECT_EQ(std::ranges::count(report, '\n'), 1);
    char text[512];
    EXPECT_EQ(QLN(qln_flash_problem)(text, sizeof text), 1);
    // The host's text is the printed line without its prefix of 10 characters and its final
    // newline, hence the size less 11.
    EXPECT_EQ(text, report.substr(std::string_view("[Quillon] ").size(), report.size() - 11));
    EXPECT_EQ(core->Type("show flash"), "FF FF 0 55 ") << "nothing changed, so nothing was tried again";
    EXPECT_EQ(core->Type("program flash"), kTold);
    EXPECT_EQ(QLN(qln_flash_problem)(text, sizeof text), 2);

    std::filesystem::remove(core->FlashImage());
    // This store has to write the bytes of the failed ones as well. The restart then reads them
    // back from the file, not from memory.
    core->Type("program flash");
    core->Restart();
    EXPECT_EQ(core->Type("show flash"), "FF FF 0 55 ");
}

TEST_F(Chip, LifecycleCallsOutOfOrderAreRefused)
{
    EXPECT_STREQ(QLN(qln_last_error)(), "");
    EXPECT_EQ(QLN(qln_init)(nullptr), QLN_INIT_STILL_RUNNING);
    EXPECT_STREQ(QLN(qln_last_error)(), "qln_init while the core is running: call qln_stop first");
    // Starting a running core is refused with 1, where a stopped one gives 0. A second stop does
    // no harm.
    EXPECT_EQ(QLN(qln_start)(), 1);
    QLN(qln_stop)();
    QLN(qln_stop)();
    EXPECT_EQ(QLN(qln_at_prompt)(), 0);
}

TEST_F(Chip, TypedTextWaitsInTheRingAcrossABoot)
{
    QLN(qln_stop)();
    const std::string text = "jump\r" + std::string(70'000, ' ');
    // 70,005 characters are offered and 65,535 taken, one less than 65,536; the rest is turned
    // away. The command stands in front, so it is among those kept and runs after the boot.
    EXPECT_EQ(QLN(qln_console_write)(text.data(), text.size()), 65'535);
    ASSERT_EQ(QLN(qln_start)(), 0);
    core->WaitFor("1 > ");
}

} // namespace
} // namespace test
