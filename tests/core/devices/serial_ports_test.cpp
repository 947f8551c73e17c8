// COM1 and COM2 between a program and the host's end of the cable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/core_driver.h"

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
low = 0
DO : LOOP UNTIL INKEY$ = "q"
IF LOC(#1) THEN PRINT #1, INPUT$(LOC(#1), #1);
PRINT "low"; low
SUB OnRx
  IF LOC(#1) < 10 THEN low = low + 1
  PRINT #1, INPUT$(LOC(#1), #1);
END SUB)");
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
