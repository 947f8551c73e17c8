// The network edition's radio pins as start-up meets them in the stored options.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

// The layout of the option record is the edition's own.
#define QUILLON_EDITION webrp2350
#include "firmware/system/options/option_record.h"
#include "tests/support/core_driver.h"

namespace test {
namespace {

TEST(RadioPins, PinsThatStartUpCannotTakeAreReportedAndTheRadioKeepsItsOwn)
{
    REQUIRE_EDITION("webrp2350");
    CoreDriver core("webrp2350");
    core.Stop();
    std::string image;
    {
        std::ifstream file(core.FlashImage(), std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(file), {});
    }
    constexpr uint8_t kNoSuchPin = 99;
    const size_t radio_pins = fw::kEdition.option_offset + offsetof(fw::OptionRecord, CYW43_ON);
    image[radio_pins] = static_cast<char>(kNoSuchPin);
    std::ofstream(core.FlashImage(), std::ios::binary).write(image.data(), static_cast<std::streamsize>(image.size()));

    EXPECT_THAT(core.Start(), testing::HasSubstr("OPTION CYW43 PINS not used (pin 99, pin 0, pin 0, pin 0): the "
                                                 "radio is on GP23, GP24, GP25, GP29\n"));
    EXPECT_EQ(core.Type("PRINT 6*7"), " 42\n");
}

} // namespace
} // namespace test
