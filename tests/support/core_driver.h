// A simulated board for tests: one core library on a temporary flash image and drives, reached through the core API
// alone. A process can hold one at a time. Whatever goes wrong throws, with the console's text in the message.
#pragma once

#include "firmware/sim/core_api.h"
#include "tests/support/build_info.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/wait.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A function of the loaded core: QLN(qln_pin_level)(25).
#define QLN(function) reinterpret_cast<decltype(&function)>(::test::CoreDriver::Symbol(#function))

// Starts a GoogleTest test that needs an edition which a development build may lack.
#define REQUIRE_EDITION(edition)                                                                                       \
    if (!::test::IsEditionBuilt(edition))                                                                              \
    GTEST_SKIP() << "the " << (edition) << " core is not built"

namespace test {

std::filesystem::path CoreLibraryPath(std::string_view edition);

struct CoreOptions {
    bool large_package = false;    // the RP2350 with 48 GPIOs
    bool start = true;             // else the library is only loaded, until Start()
    std::filesystem::path library; // in place of the edition's own
    std::filesystem::path flash;   // the flash image, in place of a blank one of its own; the core changes it
};

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    // As 0xRRGGBB.
    uint32_t At(int x, int y) const { return pixels.at(y * width + x) & 0xFFFFFF; }
};

class CoreDriver {
public:
    // Boots on blank flash and waits for the prompt.
    explicit CoreDriver(std::string edition = "rp2350", CoreOptions options = {});
    ~CoreDriver();
    CoreDriver(const CoreDriver&) = delete;
    CoreDriver& operator=(const CoreDriver&) = delete;

    // Start loads the library if need be and returns what the boot prints; Stop unloads it. Flash and drives stay.
    std::string Start();
    void Stop();
    std::string Restart();

    std::filesystem::path FlashImage() const { return options_.flash.empty() ? folder_ / "flash.bin" : options_.flash; }
    std::filesystem::path DriveA() const { return folder_ / "A"; }
    std::filesystem::path DriveB() const { return folder_ / "B"; }

    // These return plain text: LF line ends, no escape sequences, and neither the echo nor the closing prompt.
    std::string Type(std::string_view line, std::string_view typed_ahead = {});
    std::string Store(std::string_view program);
    std::string Run(std::string_view program, std::string_view input = {});
    std::string WaitForPrompt();
    std::string Break();

    // Types lines that must not fail, such as OPTION statements.
    void Configure(std::initializer_list<std::string_view> lines);

    // Stores and starts a program without waiting for its end.
    void Launch(std::string_view program);

    // The console as it is. WaitFor returns what came up to the end of the text; the rest stays to be read.
    void Send(std::string_view bytes);
    std::string Read();
    std::string WaitFor(std::string_view text);

    // Waits while the console keeps being read, so that a talkative program cannot block.
    void Await(const std::function<bool()>& condition, std::string_view what = "the condition");
    void SetPatience(std::chrono::milliseconds patience) { patience_ = patience; }

    // Empty when the board shows no picture.
    Frame FetchFrame();

    static void* Symbol(const char* name);

private:
    void Load();
    void Drain();
    bool ShowsPrompt();

    std::string edition_;
    CoreOptions options_;
    TemporaryFolder folder_;
    std::string unread_;
    std::chrono::milliseconds patience_ = kPatience;
};

// Console output without carriage returns and escape sequences.
std::string PlainText(std::string_view console);

} // namespace test
