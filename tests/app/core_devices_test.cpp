// What the bridge tells a core of the devices that the windows simulate, and what it asks of one, with the core's
// exports stood in for by the test.
#include "host/bridge/core/core_table.h"
#include "host/bridge/devices/core_asks.h"
#include "host/bridge/devices/core_device_link.h"
#include "host/bridge/devices/core_sensors.h"
#include "host/bridge/engine/engine.h"
#include "host/bridge/run/core_run.h"
#include "host/devices/models/board.h"
#include "host/devices/models/core_link.h"
#include "host/devices/models/pins.h"
#include "host/devices/models/sensors.h"
#include "host/devices/models/steppers.h"
#include "host/interpreter/hardware/devices/host_device_link.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

// The pump runs three times but sends only two widths. The first sends 0 because no_pulse is set,
// the second finds nothing new, and the third sends 1500 once the pulse is back. The test sets no
// width itself, so 1500 depends on what g_SensorState already holds.
TEST(CoreDevices, TheCoreHearsOfAPulseWidthOnlyWhenItChanges)
{
    // Static, because the lambdas below capture nothing and could not name ordinary locals.
    static std::vector<int> sent;
    static int temperature16 = 0;
    g_CoreApi.qln_pulse_width = [](int us) { return sent.push_back(us), 1; };
    g_CoreApi.qln_sensor_values = [](int temp16, int, int, int) { return temperature16 = temp16, 1; };
    g_SensorState.no_pulse = true;
    g_SensorState.temperature = -10.25;
    PumpCoreSensors();
    PumpCoreSensors();
    g_SensorState.no_pulse = false;
    PumpCoreSensors();
    EXPECT_EQ(sent, (std::vector<int>{0, 1500}));
    // The core gets the temperature in sixteenths of a degree: -10.25 * 16 = -164.
    EXPECT_EQ(temperature16, -164);
    g_CoreApi = {};
}

// With no core to ask, a window or a statement goes the host interpreter's way.
TEST(CoreDevices, NoCoreAnswersWhileNoneRuns)
{
    g_CoreRunActive = false;
    for (const CoreAsk ask : {CoreAsk::PinLevel, CoreAsk::PinUses, CoreAsk::KeypadPress, CoreAsk::IrKey,
                              CoreAsk::SerialRxSend, CoreAsk::ComPortSend, CoreAsk::StepperPositions})
        EXPECT_FALSE(AskCore(ask)) << int(ask);
}

// The dials show the core's counts from a run on it until a run on the host interpreter counts again.
TEST(CoreDevices, TheCoresStepCountsAreShownOnlyWhileARunOnItCountedTheSteps)
{
    // The answer depends on the motor asked for, so 103 at index 3 shows that each count lands at
    // its own motor's index.
    g_CoreApi.qln_stepper_pos = [](int motor) { return 100 + motor; };
    g_StepperPositionsFromCore = false;
    EXPECT_FALSE(GetCoreDeviceLink().StepperPositions().counted);
    g_StepperPositionsFromCore = true;
    const StepperCounts counts = GetCoreDeviceLink().StepperPositions();
    EXPECT_TRUE(counts.counted);
    EXPECT_EQ(counts.steps[3], 103);
    // The flag is still true here, yet the host's link does not take the core's counts.
    EXPECT_FALSE(GetHostDeviceLink().StepperPositions().counted);
    g_CoreApi = {};
    // The flag is still set, so it is the empty table alone that turns counted off.
    EXPECT_FALSE(GetCoreDeviceLink().StepperPositions().counted) << "no core is loaded";
    g_StepperPositionsFromCore = false;
}

TEST(CoreDevices, OnlyANetworkCoreInConsoleModeServesThePcsPort)
{
    // Each of the last two rows drops one of the two conditions, so neither is enough by itself.
    const struct {
        EngineChoice choice;
        bool network;
        bool serves;
    } kCases[] = {
        {EngineChoice::CoreConsole, true, true},
        {EngineChoice::CoreConsole, false, false},
        {EngineChoice::Automatic, true, false},
    };
    for (const auto& [choice, network, serves] : kCases) {
        g_EngineChoice = choice;
        g_Board.network = network;
        EXPECT_EQ(BoardDeviceLink().ServesWebOnPcPort(), serves) << int(choice) << network;
        EXPECT_FALSE(GetHostDeviceLink().ServesWebOnPcPort());
    }
    g_EngineChoice = EngineChoice::Automatic;
    g_Board.network = false;
}

TEST(CoreDevices, TheMuteSwitchReachesTheLoadedCoreThroughTheBoardsLink)
{
    static std::vector<int> told;
    g_CoreApi.qln_audio_mute = [](int on) { told.push_back(on); };
    g_SoundMuted = true;
    GetHostDeviceLink().FollowSoundMute();
    // The table already has the entry, so an empty list means that the host's link did not call
    // it.
    EXPECT_TRUE(told.empty());
    BoardDeviceLink().FollowSoundMute();
    g_SoundMuted = false;
    BoardDeviceLink().FollowSoundMute();
    EXPECT_EQ(told, (std::vector<int>{1, 0}));
    g_CoreApi = {};
}

TEST(CoreDevices, ListPinsOnACoreTakesTheCoresOwnWords)
{
    g_CoreRunActive = true;
    // GP0 to GP2 are asked about, which makes three entries.
    g_Board.highest_gp = 2;
    g_CoreApi.qln_pin_status = [](int gp, char* text, int size) {
        // A negative answer leaves the entry empty but in its place, so GP2 is still found at
        // index 2.
        if (gp == 1)
            return -1;
        std::snprintf(text, size, "%s", gp == 0 ? "COM1 TX" : "OFF");
        // The answer becomes the entry's pin: 0 * 2 + 1 = 1 for GP0.
        return gp * 2 + 1;
    };
    ASSERT_EQ(AskCore(CoreAsk::PinUses), 1);
    ASSERT_EQ(g_CorePinUses.size(), 3u);
    EXPECT_EQ(g_CorePinUses[0]->pin, 1);
    EXPECT_EQ(g_CorePinUses[0]->text, "COM1 TX");
    EXPECT_FALSE(g_CorePinUses[1]) << "a GP that the chip lacks";
    EXPECT_EQ(g_CorePinUses[2]->text, "OFF");
    g_CoreApi = {};
    g_CoreRunActive = false;
}

} // namespace
} // namespace host
