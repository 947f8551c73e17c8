// The Pulse / Distance and Temperature / Humidity windows, where the user sets what the simulated sensors read.
// Each window shows the last reading that a program took, and redraws when the readings or the values change.
#include "host/devices/models/number_text.h"
#include "host/devices/models/sensors.h"
#include "host/devices/windows/device_window.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/gadgets.h"

#include <cmath>

namespace host {
namespace {

// Edits g_SensorState through two windows that share one redraw path. A gadget handler changes the
// state and calls Changed, which raises the revision; Refresh compares that number with the last
// one shown and updates the gadgets of both windows if it differs. Refresh runs on a fast tick as
// well as straight after a slider or box change, so changes made elsewhere appear too, provided
// that they raise the revision.
constexpr ui::Window kPulseWindow{ui::HostWindowId::PulseDistance};
constexpr ui::Slider kDistanceSlider{kPulseWindow, 102};
constexpr ui::NumberBox kDistanceBox{kPulseWindow, 103};
constexpr ui::CheckBox kNoEcho{kPulseWindow, 104};
constexpr ui::Slider kPulseSlider{kPulseWindow, 106};
constexpr ui::NumberBox kPulseBox{kPulseWindow, 107};
constexpr ui::CheckBox kNoPulse{kPulseWindow, 108};
constexpr ui::Label kPulseLastRead{kPulseWindow, 109};

constexpr ui::Window kSensorWindow{ui::HostWindowId::Sensors};
constexpr ui::Slider kTemperatureSlider{kSensorWindow, 218};
constexpr ui::Label kTemperatureText{kSensorWindow, 219};
constexpr ui::CheckBox kNoSensor{kSensorWindow, 220};
constexpr ui::Label kSensorLastRead{kSensorWindow, 221};
constexpr ui::Slider kHumiditySlider{kSensorWindow, 223};
constexpr ui::Label kHumidityText{kSensorWindow, 224};

// Sliders hold whole numbers, so the temperature slider counts quarter degrees and the humidity
// slider tenths of a percent.
constexpr int kQuartersPerDegree = 4;
constexpr int kTenthsPerPercent = 10;

// Starts at the largest value, which differs from a counter starting near zero, so the first
// Refresh draws.
uint64_t g_shown_revision = ~uint64_t{0};

// An empty string stands for "no reading yet", and the prefix is then left out.
std::string LastReadText(std::string_view prefix, const std::string& last_read)
{
    return last_read.empty() ? "Not read by the program yet" : std::string(prefix) + last_read;
}

// Also the callback of the check boxes. It does not redraw by itself: after a tick in a box, the
// next timed Refresh picks up the new revision.
void Changed()
{
    ++g_SensorState.revision;
}

void ShowPulseDistanceValues()
{
    if (!kPulseWindow.Exists())
        return;
    const SensorState& state = g_SensorState;
    // Each gadget is written only if it differs. When the user types 150, the box already matches
    // the state and is left alone, while the slider is moved to 150.
    if (kDistanceBox.Value() != state.distance_cm)
        kDistanceBox.SetValue(state.distance_cm);
    if (kDistanceSlider.Value() != state.distance_cm)
        kDistanceSlider.SetValue(state.distance_cm);
    if (kPulseBox.Value() != state.pulse_width_us)
        kPulseBox.SetValue(state.pulse_width_us);
    if (kPulseSlider.Value() != state.pulse_width_us)
        kPulseSlider.SetValue(state.pulse_width_us);
    kPulseLastRead.SetText(LastReadText("Last read: ", state.distance_last_read));
}

// Writes the texts only; the sliders are not moved from here.
void ShowSensorValues()
{
    if (!kSensorWindow.Exists())
        return;
    const SensorState& state = g_SensorState;
    kTemperatureText.SetText(WithDecimals(state.temperature, 2) + " °C");
    kHumidityText.SetText(WithDecimals(state.humidity, 1) + " %");
    kSensorLastRead.SetText(LastReadText("Last: ", state.temperature_last_read));
}

void Refresh()
{
    if (g_shown_revision == g_SensorState.revision)
        return;
    // Recorded even if neither window exists. Nothing is lost by that, because the handlers
    // registered for showing a window draw the current values without looking at the revision.
    g_shown_revision = g_SensorState.revision;
    ShowPulseDistanceValues();
    ShowSensorValues();
}

// A box or a slider gave a value; it is the model's when it lies in the range, and every gadget follows.
void TakeValue(int& field, int value, int lowest, int highest)
{
    // The test for an equal value also ends the loop between box and slider: if Refresh moves the
    // slider to 150 and the slider reports that as a change, the field already holds 150 and
    // nothing more happens.
    if (value < lowest || value > highest || value == field)
        return;
    field = value;
    Changed();
    Refresh();
}

// Ties a slider and a number box to one field. The callbacks keep a reference to the field, so it
// must outlive the window; the members of the global g_SensorState do. The gadget handles are
// captured by value because the parameters end with this call.
ui::Item ValueRow(ui::Slider slider, ui::NumberBox box, int lowest, int highest, int& field, std::string_view unit,
                  std::string_view tip)
{
    return ui::Row({
        slider.Create(lowest, highest, field)
            .OnChange([slider, &field, lowest, highest] { TakeValue(field, slider.Value(), lowest, highest); })
            .Grow(),
        box.Create(lowest, highest, field)
            .Tip(tip)
            .OnChange([box, &field, lowest, highest] { TakeValue(field, box.Value(), lowest, highest); })
            .Width(80),
        ui::Caption(unit),
    });
}

void CreatePulseWindow()
{
    // A reference, not a copy: the rows and check boxes below are bound to the global's own
    // members.
    SensorState& state = g_SensorState;
    CreateDeviceWindow(kPulseWindow, "Quillon - Pulse / Distance", {470, 0},
                       ui::Column({
                           AlwaysOnTopBox(kPulseWindow),
                           ui::Caption("HC-SR04 distance, read by DISTANCE()"),
                           ValueRow(kDistanceSlider, kDistanceBox, SensorState::kNearestCm, SensorState::kFarthestCm,
                                    state.distance_cm, "cm", "Type the distance in cm (2 to 400), or use the arrows"),
                           kNoEcho.CreateFor("No echo (DISTANCE returns -1)", state.no_echo, Changed),
                           ui::Caption("Pulse width, read by PULSIN()"),
                           ValueRow(kPulseSlider, kPulseBox, SensorState::kShortestPulseUs,
                                    SensorState::kLongestPulseUs, state.pulse_width_us, "µs",
                                    "Type the pulse width in microseconds (1 to 20000), or use the arrows"),
                           kNoPulse.CreateFor("No pulse (PULSIN times out, returns -1)", state.no_pulse, Changed),
                           kPulseLastRead.Create(LastReadText("Last read: ", state.distance_last_read)),
                       }));
}

void OnTemperatureSlider()
{
    // Position 85 gives 21.25 degrees. The conversion to double comes before the division, which
    // would otherwise cut the result to 21.
    g_SensorState.temperature = double(kTemperatureSlider.Value()) / kQuartersPerDegree;
    Changed();
    Refresh();
}

void OnHumiditySlider()
{
    // Position 555 gives 55.5 %.
    g_SensorState.humidity = double(kHumiditySlider.Value()) / kTenthsPerPercent;
    Changed();
    Refresh();
}

void CreateSensorWindow()
{
    SensorState& state = g_SensorState;
    // Rounds to the nearest slider step: 21.3 degrees is 85.2 quarters and puts the slider at 85.
    // The state keeps 21.3 until the slider is moved.
    const auto quarters = [](double degrees) { return static_cast<int>(std::lround(degrees * kQuartersPerDegree)); };
    CreateDeviceWindow(
        kSensorWindow, "Quillon - Temperature / Humidity (DS18B20, DHT22)", {420, 0},
        ui::Column({
            AlwaysOnTopBox(kSensorWindow),
            ui::Caption("Temperature read by TEMPR() and DEVICE HUMID"),
            ui::Row({kTemperatureSlider
                         .Create(quarters(SensorState::kColdest), quarters(SensorState::kHottest),
                                 quarters(state.temperature))
                         .OnChange(OnTemperatureSlider)
                         .Grow(),
                     kTemperatureText.Create().Width(70)}),
            kNoSensor.CreateFor("No sensor (TEMPR and DEVICE HUMID read 1000)", state.no_sensor, Changed),
            kSensorLastRead.Create(),
            ui::Caption("Humidity read by DEVICE HUMID (a DHT22 or DHT11)"),
            ui::Row({kHumiditySlider.Create(0, 100 * kTenthsPerPercent, int(std::lround(state.humidity * 10)))
                         .OnChange(OnHumiditySlider)
                         .Grow(),
                     kHumidityText.Create().Width(70)}),
        }));
    // The two value texts and the last reading are created empty, so they are filled once their
    // gadgets exist.
    ShowSensorValues();
}

void Start()
{
    RegisterDeviceWindow(kPulseWindow, {.create = CreatePulseWindow, .shown = ShowPulseDistanceValues});
    RegisterDeviceWindow(kSensorWindow, {.create = CreateSensorWindow, .shown = ShowSensorValues});
    // The tick goes on while the windows are closed; the two drawing functions return early if
    // their window does not exist.
    ui::OnTick(ui::FastTick::Other, Refresh);
}

const ui::Feature kFeature({.start = Start});

} // namespace
} // namespace host
