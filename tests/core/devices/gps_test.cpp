// A GPS receiver on COM1: sentences go in through the host's end of the cable, GPS( ) and STAR read the fix.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/core_driver.h"

#include <cstdio>
#include <optional>
#include <string>

namespace test {
namespace {

// "$", the body, "*", its checksum and CR LF.
std::string Sentence(std::string_view body)
{
    unsigned sum = 0;
    for (const char c : body)
        sum ^= static_cast<unsigned char>(c);
    char checksum[8];
    std::snprintf(checksum, sizeof checksum, "*%02X\r\n", sum);
    return "$" + std::string(body) + checksum;
}

class Gps : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION(GetParam());
        core.emplace(GetParam());
    }

    void Transmit(std::string_view bytes)
    {
        core->Await([&] { return QLN(qln_com_open)(1) != 0; }, "the port to open");
        size_t sent = 0;
        core->Await(
            [&] {
                sent += QLN(qln_com_write)(1, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
                return sent == bytes.size();
            },
            "room in the port's ring");
    }

    std::optional<CoreDriver> core;
};

INSTANTIATE_TEST_SUITE_P(Chips, Gps, testing::Values("rp2350", "zedu"), [](const auto& info) { return info.param; });

const std::string kRmc = Sentence("GPRMC,233000.00,A,4807.0380,N,01131.0000,E,10.50,90.00,311226,,,A");
const std::string kGga = Sentence("GPGGA,233000.00,4807.0380,N,01131.0000,E,1,08,1.1,546.0,M,47.9,M,,");

TEST_P(Gps, AFixGivesPositionLocalTimeAndDateAndFallsInvalidTwoSecondsAfterTheLastSentence)
{
    core->Launch(R"(SETPIN GP1, GP0, COM1
OPEN "COM1:9600" AS GPS, 2
PRINT "listening"
DO : LOOP UNTIL GPS(SATELLITES) = 8
PRINT GPS(LATITUDE); GPS(LONGITUDE); GPS(SPEED); GPS(TRACK); GPS(ALTITUDE); GPS(GEOID); GPS(DOP)
PRINT GPS(TIME); " "; GPS(DATE); GPS(VALID); GPS(FIX)
DO : LOOP UNTIL INKEY$ = "b"
PRINT GPS(LATITUDE); GPS(VALID)
DO : LOOP UNTIL GPS(SATELLITES) = 7
t = TIMER
DO : LOOP WHILE GPS(VALID)
PRINT "fell after"; (TIMER - t) \ 500; " half seconds"
CLOSE GPS
PRINT GPS(LATITUDE))");
    // The port is open a moment before the receiver takes its bytes; what comes between goes to the port's own ring.
    core->WaitFor("listening\r\n");
    Transmit(kRmc + kGga);
    EXPECT_EQ(PlainText(core->WaitFor("\n")), " 48.1173 11.51666667 10.5 90 546 47.9 1.1\n");
    EXPECT_EQ(PlainText(core->WaitFor("\n")), "01:30:00 01-01-2027 1 1\n");
    // A bad checksum, lower-case checksum digits and a torn sentence are all dropped.
    std::string bad = Sentence("GPGGA,233001.00,1000.0000,N,01131.0000,E,1,08,1.1,546.0,M,47.9,M,,");
    bad[bad.size() - 3] ^= 1;
    std::string lower = Sentence("GPGGA,233001.00,1100.0000,N,01131.0000,E,1,09,1.1,546.0,M,47.9,M,,");
    for (char& c : lower)
        c = c >= 'A' && c <= 'F' && &c > &lower[lower.find('*')] ? static_cast<char>(c + 32) : c;
    Transmit(bad + lower + "$GPGGA,1\r\n");
    core->Send("b");
    EXPECT_EQ(PlainText(core->WaitFor("\n")), " 48.1173 1\n");
    // The program starts its count as it sees the last sentence, so that however late the PC runs this side of the
    // cable, the receiver falls invalid two seconds later; a loaded PC may add a little.
    Transmit(Sentence("GPRMC,233002.00,A,4807.0380,N,01131.0000,E,10.50,90.00,311226,,,A") +
             Sentence("GPGGA,233002.00,4807.0380,N,01131.0000,E,1,07,1.1,546.0,M,47.9,M,,"));
    EXPECT_THAT(PlainText(core->WaitFor("\n")), testing::MatchesRegex("fell after [45] half seconds\n"));
    EXPECT_THAT(core->WaitForPrompt(), testing::HasSubstr("GPS not activated"));
}

TEST_P(Gps, WithoutAReceiverEveryFormIsRefused)
{
    EXPECT_THAT(core->Type("PRINT GPS(LATITUDE)"), testing::HasSubstr("GPS not activated"));
    EXPECT_THAT(core->Type("CLOSE GPS"), testing::HasSubstr("Not open"));
    const auto run = [&](std::string_view line) { return core->Run("SETPIN GP1, GP0, COM1\n" + std::string(line)); };
    EXPECT_THAT(run("OPEN \"COM1:\" AS GPS, 15"), testing::HasSubstr("Invalid Time Offset"));
    EXPECT_THAT(run("OPEN \"COM1:\" AS GPS : PRINT GPS(FOO)"), testing::HasSubstr("Invalid command"));
    // The RP2040 editions have no sidereal time.
    const std::string julian = run("OPEN \"COM1:\" AS GPS : PRINT GPS(JULIAN)");
    EXPECT_EQ(julian == " 0\n", std::string_view(GetParam()) == "rp2350") << julian;
}

TEST(GpsOption, TheOptionPinsCarryTheReceiverAndPrintSendsItACommandWithItsChecksum)
{
    REQUIRE_EDITION("rp2350");
    CoreDriver core("rp2350");
    core.Configure({"OPTION GPS GP0, GP1"});
    core.Restart();
    core.Launch(R"(PRINT #GPS, "$PMTK220,1000*"
DO : LOOP UNTIL GPS(VALID)
STAR "rigil kent", alt, az
PRINT GPS(JULIAN) > 0; GPS(SIDEREAL) >= 0; alt <> 0)");
    std::string sent;
    core.Await(
        [&] {
            char bytes[64];
            sent.append(bytes, QLN(qln_com_read)(1, bytes, sizeof bytes));
            return sent.size() >= 18;
        },
        "the command");
    EXPECT_EQ(sent, "$PMTK220,1000*1F\r\n");
    const std::string fix = Sentence("GPRMC,120000.00,A,5128.6740,N,00000.0900,W,0.00,0.00,211226,,,A");
    QLN(qln_com_write)(1, fix.data(), static_cast<int>(fix.size()));
    EXPECT_EQ(core.WaitForPrompt(), " 1 1 1\n");
}

} // namespace
} // namespace test
