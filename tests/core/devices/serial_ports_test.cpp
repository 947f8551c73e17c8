// COM1 and COM2 between a program and the host's end of the cable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/core_driver.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

namespace test {
namespace {

class SerialPorts : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION(GetParam());
        core.emplace(GetParam());
    }

    // Everything the firmware sent on the port until `count` bytes have come.
    std::string Receive(int port, size_t count)
    {
        std::string received;
        core->Await(
            [&] {
                char bytes[512];
                received.append(bytes, QLN(qln_com_read)(port, bytes, sizeof bytes));
                return received.size() >= count;
            },
            "the port's bytes");
        return received;
    }

    void Transmit(int port, std::string_view bytes)
    {
        core->Await([&] { return QLN(qln_com_open)(port) != 0; }, "the port to open");
        size_t sent = 0;
        core->Await(
            [&] {
                sent += QLN(qln_com_write)(port, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
                return sent == bytes.size();
            },
            "room in the port's ring");
    }

    std::optional<CoreDriver> core;
};

INSTANTIATE_TEST_SUITE_P(Chips, SerialPorts, testing::Values("rp2350", "zedu"),
                         [](const auto& info) { return info.param; });

TEST_P(SerialPorts, AnInterruptRoutineEchoesBurstsOnlyWhileEnoughBytesWait)
{
    core->Launch(R"(SETPIN GP1, GP0, COM1
OPEN "COM1:115200,256,OnRx,10" AS #1
PRINT "open"
low = 0
DO : LOOP UNTIL INKEY$ = "q"
IF LOC(#1) THEN PRINT #1, INPUT$(LOC(#1), #1);
PRINT "low"; low
SUB OnRx
  IF LOC(#1) < 10 THEN low = low + 1
  PRINT #1, INPUT$(LOC(#1), #1);
END SUB)");
    // OPEN clears its rings a millisecond after the port opens; bytes sent before it returns may be lost.
    core->WaitFor("open\r\n");
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += static_cast<char>('!' + i % 90);
    // Fewer than ten bytes of a burst wait for the next one, and the last of them for the end.
    std::string echoed;
    for (size_t start = 0; start < bytes.size(); start += 100) {
        Transmit(1, std::string_view(bytes).substr(start, 100));
        echoed += Receive(1, start + 91 - echoed.size());
    }
    EXPECT_EQ(QLN(qln_com_open)(1), 115200);
    core->Send("q");
    echoed += Receive(1, bytes.size() - echoed.size());
    EXPECT_EQ(echoed, bytes);
    EXPECT_THAT(core->WaitForPrompt(), testing::HasSubstr("low 0"));
    core->Await([] { return QLN(qln_com_open)(1) == 0; }, "END to close the port");
    EXPECT_EQ(QLN(qln_com_write)(1, "x", 1), 0) << "a closed port takes nothing";
}

// ImageMagick's own drawing of a picture, as 0xRRGGBB pixels.
Frame DrawnByImageMagick(int width, int height, const std::string& drawing)
{
    const std::string command = "convert -size " + std::to_string(width) + "x" + std::to_string(height) + " xc:black " +
                                drawing + " -depth 8 rgb:-";
    Frame frame{width, height, std::vector<uint32_t>(static_cast<size_t>(width * height))};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    for (uint32_t& pixel : frame.pixels) {
        unsigned char rgb[3] = {};
        if (std::fread(rgb, 1, 3, pipe) != 3)
            break;
        pixel = static_cast<uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
    }
    return pclose(pipe) == 0 ? frame : Frame{};
}

// A slow port echoing a kilobyte must not disturb the panel, whose picture lies at an offset in the chip's memory.
TEST(SerialPortAndPanel, AnEchoAt9600BaudKeepsPaceAndThePanelShowsItsPictureWithoutABorder)
{
    REQUIRE_EDITION("rp2350");
    CoreDriver core("rp2350");
    core.Configure({"OPTION SYSTEM SPI GP18, GP19, GP16", "OPTION LCDPANEL ST7789_135, LANDSCAPE, GP15, GP14, GP13"});
    core.Launch(R"(SETPIN GP1, GP0, COM1
OPEN "COM1:9600" AS #1
PRINT "open"
CLS
BOX 0, 0, 4, 3, 1, RGB(RED), RGB(RED)
BOX 236, 0, 4, 3, 1, RGB(GREEN), RGB(GREEN)
BOX 0, 132, 4, 3, 1, RGB(BLUE), RGB(BLUE)
BOX 100, 50, 40, 35, 1, RGB(YELLOW), RGB(YELLOW)
PIXEL 239, 134, RGB(WHITE)
DO
  IF LOC(#1) THEN PRINT #1, INPUT$(LOC(#1), #1);
LOOP UNTIL INKEY$ = "q"
)");
    core.WaitFor("open\r\n"); // and its rings cleared, which drops what came before
    // The far end learns of the open port at the bridge's next tick.
    core.Await([] { return QLN(qln_com_open)(1) != 0; }, "the port to open");
    EXPECT_EQ(QLN(qln_com_open)(1), 9600);
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += static_cast<char>('0' + i % 64);
    const auto start = std::chrono::steady_clock::now();
    size_t sent = 0;
    std::string echoed;
    core.Await(
        [&] {
            sent += QLN(qln_com_write)(1, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
            char got[512];
            echoed.append(got, QLN(qln_com_read)(1, got, sizeof got));
            return echoed.size() >= bytes.size();
        },
        "the echo");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(echoed, bytes);
    EXPECT_GE(seconds, 1.0) << "ten bits a byte at 9600 baud take 1.04 s";
    EXPECT_LT(seconds, 5.0);
    core.Send("q");
    core.WaitForPrompt();

    const Frame frame = core.FetchFrame();
    const Frame reference =
        DrawnByImageMagick(240, 135,
                           "-fill red -draw 'rectangle 0,0 3,2' -fill lime -draw 'rectangle 236,0 239,2' "
                           "-fill blue -draw 'rectangle 0,132 3,134' "
                           "-fill yellow -draw 'rectangle 100,50 139,84' -fill white -draw 'point 239,134'");
    ASSERT_EQ(reference.pixels.size(), 240u * 135u) << "ImageMagick's convert did not draw";
    ASSERT_EQ(frame.width, 240);
    ASSERT_EQ(frame.height, 135);
    int differing = 0;
    for (int y = 0; y < 135; ++y)
        for (int x = 0; x < 240; ++x)
            differing += (frame.At(x, y) & 0xF8FCF8) != (reference.At(x, y) & 0xF8FCF8);
    EXPECT_EQ(differing, 0);
}

TEST_P(SerialPorts, AFullRingKeepsTheNewestBytes)
{
    core->Launch(R"(SETPIN GP5, GP4, COM2
OPEN "COM2:9600,16" AS #2
PRINT LOF(#2); LOC(#2)
DO : LOOP UNTIL INKEY$ = "q"
PRINT LOC(#2); " "; INPUT$(20, #2); " "; EOF(#2)
CLOSE #2)");
    EXPECT_EQ(PlainText(core->WaitFor("\n")), " 256 0\n");
    Transmit(2, "abcdefghijklmnopqrst");
    // At 9600 baud the twenty bytes take 20 ms, and nothing that the host sees tells when they have arrived.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    core->Send("q");
    EXPECT_EQ(core->WaitForPrompt(), " 15 fghijklmnopqrst  1\n");
}

TEST_P(SerialPorts, BadOpenTextsAreRefused)
{
    core->Configure({"SETPIN GP1, GP0, COM1"});
    const std::pair<const char*, const char*> cases[] = {
        {R"(OPEN "COM1:9600,EVEN,ODD" AS #1)", "Invalid syntax"},
        {R"(OPEN "COM1:9600,DE" AS #1)", "DE not Supported"},
        {R"(OPEN "COM1:921601" AS #1)", "921601 is invalid"},
        {R"(OPEN "COM1:9600,0" AS #1)", "COM specification"},
        {R"(OPEN "COM1:9600,1,2,3,4,5" AS #1)", "COM specification"},
        {R"(OPEN "COM2:9600" AS #2)", "Pins not set for COM2"},
        {R"(OPEN "COM1:921600" AS #1 : OPEN "COM1:" AS #2)", "Already open"},
    };
    for (const auto& [line, message] : cases)
        EXPECT_THAT(core->Type(line), testing::HasSubstr(message)) << line;
    EXPECT_THAT(core->Run("OPEN \"COM1:9600,256,int1,300\" AS #1\nSUB int1\nEND SUB"),
                testing::HasSubstr("COM specification"));
}

} // namespace
} // namespace test
