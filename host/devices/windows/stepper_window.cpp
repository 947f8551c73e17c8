// The Stepper Motors window: up to four motors as dials that turn with the steps on their pins, whichever engine
// runs the program, and the TMC2208/TMC2209 drivers as the program set them up.
#include "common/text/ascii.h"
#include "common/text/split.h"
#include "host/devices/models/device_link.h"
#include "host/devices/models/number_text.h"
#include "host/devices/models/steppers.h"
#include "host/devices/windows/device_window.h"
#include "host/devices/windows/frontend.h"
#include "host/interpreter/hardware/steppers/stepper_controller.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/menus.h"
#include "platform/clock.h"

#include <cmath>
#include <numbers>

namespace host {
namespace {

constexpr ui::Window kWindow{ui::HostWindowId::Steppers};
constexpr ui::Combo kKindChoice{kWindow, 420};
constexpr ui::TextField kPinsField{kWindow, 421};
constexpr ui::TextField kStepsField{kWindow, 422};
constexpr ui::Button kZeroButton{kWindow, 423};
constexpr ui::Label kHintLabel{kWindow, 424};
// Each motor has five controls with consecutive ids, so motor i's control is the first motor's
// plus i * 5: the third motor's pins field is 421 + 10 = 431. Four motors fill 420 to 439, and the
// shared controls start at 440. A sixth control in a row needs a larger stride and new ids for the
// shared ones.
constexpr int kRowStride = 5;
constexpr ui::Canvas kDials{kWindow, 440};
constexpr ui::Button kUseButton{kWindow, 441};
constexpr ui::List kDriverList{kWindow, 442};
constexpr ui::TextField kSenseField{kWindow, 443};
constexpr ui::CheckBox kOnTopBox{kWindow, 444};

// The tick is called on every turn of the event loop; this holds the real work to once in 40 ms,
// at most 25 times a second.
constexpr int64_t kTickMs = 40;

constexpr ui::Colour kBackground{250, 250, 252};
constexpr ui::Colour kUnusedRim{210, 210, 215};
constexpr ui::Colour kUnusedText{160, 160, 165};
constexpr ui::Colour kBezel{70, 72, 80};
constexpr ui::Colour kFace{225, 228, 235};
constexpr ui::Colour kTicks{120, 120, 130};
constexpr ui::Colour kPointer{200, 40, 40};
constexpr ui::Colour kHub{50, 50, 60};
constexpr ui::Colour kText{30, 30, 40};

int64_t g_last_tick = 0;
// What the dials showed when they were last redrawn, as the text that DrawnKey builds. That text
// is never empty, so clearing this forces a redraw.
std::string g_drawn_key;
std::string g_driver_key;
// One snapshot of the raw counts for all motors. Positions are worked out from it alone, so
// FetchStepperMotorPositions has to run before they are read.
StepperCounts g_counts;

void FetchStepperMotorPositions()
{
    g_counts = BoardDeviceLink().StepperPositions();
}

// Steps since the dial was last zeroed, negative when the motor has gone backwards: a count of
// 1250 with an offset of 1000 gives 250.
int64_t GetStepperMotorPosition(int motor)
{
    return g_counts.steps[motor] - g_StepperMotors[motor].zero_offset;
}

// A motor of kind 1 at position 250 adds "1:250;". The steps a turn are not part of the key, so a
// change to them shows only through Redraw, which clears the old key.
std::string DrawnKey()
{
    FetchStepperMotorPositions();
    std::string key;
    for (int i = 0; i < kStepperMotorCount; ++i)
        key += std::to_string(int(g_StepperMotors[i].kind)) + ":" + std::to_string(GetStepperMotorPosition(i)) + ";";
    return key;
}

// Draws motor i in its quarter of the canvas, from the snapshot that the caller has just fetched.
void DrawMotor(ui::Painter& painter, int i)
{
    const StepperMotor& motor = g_StepperMotors[i];
    const double width = painter.Width();
    // The dial has to fit both its quarter, less a margin of 12, and the height left after 68 for
    // the title and the two lines below. On a canvas of 700 by 200 that is min(75.5, 66) = 66. The
    // floor of 4 keeps the radius of the face, r - 4, from going negative.
    const double r = std::max(4.0, std::min(width / 8 - 12, (painter.Height() - 68) / 2.0));
    const ui::PointF centre{width * (i + 0.5) / 4, r + 24};
    const ui::RectF title{centre.x - width / 8, 2, width / 4, painter.TextHeight()};
    if (motor.kind == MotorKind::None) {
        painter.OutlineCircle(centre, r, kUnusedRim);
        painter.TextIn({centre.x - r, centre.y - 8 - painter.TextHeight() / 2.0, 2 * r, painter.TextHeight()},
                       "not used", kUnusedText, ui::Align::Centre);
        return;
    }
    const bool coils = motor.kind == MotorKind::FourCoils;
    // Four-coil motors are counted in half steps, so a turn takes twice the number typed: 2048
    // steps become 4096 counts.
    int steps = motor.steps_a_turn * (coils ? 2 : 1);
    // Both the angle and the number of turns divide by this, so it must not be zero.
    if (steps <= 0)
        steps = kUsualStepsATurn;
    const int64_t p = GetStepperMotorPosition(i);
    // Position 0 points straight up, which is 90 degrees, and a rising count turns the pointer
    // clockwise. With 200 steps a turn, position 50 gives 90 - 90 = 0 degrees, pointing right.
    const double angle = (90 - static_cast<double>(p) * 360 / steps) * std::numbers::pi / 180;
    // The sine is subtracted because y grows downwards on the canvas.
    const auto at = [&](double radius, double radians) {
        return ui::PointF{centre.x + radius * std::cos(radians), centre.y - radius * std::sin(radians)};
    };
    painter.FillCircle(centre, r, kBezel);
    painter.FillCircle(centre, r - 4, kFace);
    for (int tick = 0; tick < 12; ++tick) {
        const double radians = tick * 30 * std::numbers::pi / 180;
        painter.Line(at(r - 10, radians), at(r - 4, radians), kTicks);
    }
    const ui::PointF tip = at(r - 8, angle);
    painter.Line(centre, tip, kPointer, 2);
    // A second line one pixel to the right thickens the pointer; the hub is drawn afterwards and
    // covers the inner ends of both.
    painter.Line({centre.x + 1, centre.y}, {tip.x + 1, tip.y}, kPointer, 2);
    painter.FillCircle(centre, 5, kHub);
    const double line = painter.TextHeight();
    painter.TextIn(title, "Motor " + std::to_string(i + 1), kText, ui::Align::Centre);
    const ui::RectF below{centre.x - width / 8, centre.y + r + 4, width / 4, line};
    painter.TextIn(below, std::to_string(p) + (coils ? " half steps" : " steps"), kText, ui::Align::Centre);
    painter.TextIn({below.x, below.y + line, below.width, line},
                   WithDecimals(static_cast<double>(p) / steps, 2) + " turns", kText, ui::Align::Centre);
}

// A repaint need not come from a tick, so it takes a snapshot of its own.
void DrawStepperMotors(ui::Painter& painter)
{
    FetchStepperMotorPositions();
    painter.Clear(kBackground);
    for (int i = 0; i < kStepperMotorCount; ++i)
        DrawMotor(painter, i);
}

// Reads the drivers on each call, but rebuilds the rows only when the key made from their values
// has changed. The read comes before the check for the list, so it happens even without one.
void RefreshTmcDriverList()
{
    CurrentDeviceLink().ReadTmcDrivers();
    if (!kDriverList.Exists())
        return;
    std::string key;
    for (const TmcDriverImage& driver : g_TmcDrivers) {
        key += std::to_string(driver.writes) + "," + std::to_string(driver.seen) + "," + std::to_string(driver.tx_pin);
        for (const uint32_t value : driver.registers) {
            // A comma, at most eight hex digits and the closing null need 10 bytes.
            char hex[16];
            std::snprintf(hex, sizeof hex, ",%X", value);
            key += hex;
        }
        key += ";";
    }
    // The currents shown depend on the resistor, so it belongs in the key; without it, an edit
    // would leave the old currents in the list.
    key += WithDecimals(g_TmcSenseResistor, 3);
    if (key == g_driver_key)
        return;
    g_driver_key = key;
    std::vector<ui::ListRow> rows;
    for (int i = 0; i < kTmcDriverCount; ++i)
        rows.push_back(TmcDriverRow(i));
    kDriverList.SetRows(rows);
}

// Does nothing until 40 ms have passed since the last refresh. The driver list and the dials each
// keep a key of their own, so a change in one does not redraw the other.
void TickStepperMotors()
{
    const int64_t now = platform::ElapsedMilliseconds();
    if (now - g_last_tick < kTickMs)
        return;
    g_last_tick = now;
    RefreshTmcDriverList();
    const std::string key = DrawnKey();
    if (key != g_drawn_key) {
        g_drawn_key = key;
        kDials.Redraw();
    }
}

// Forces the dials to be drawn again: the empty key differs from any that DrawnKey returns, and
// the zeroed time gets past the wait in the tick.
void Redraw()
{
    g_drawn_key.clear();
    g_last_tick = 0;
    TickStepperMotors();
}

// Takes over the settings of all motors at once, whichever control was used, and starts each count
// again from zero. The driver choice, the Use button, Enter and the end of Create all lead here.
void OnStepperPinsEdit()
{
    if (!kWindow.Exists())
        return;
    g_AnyStepperMotor = false;
    for (int i = 0; i < kStepperMotorCount; ++i) {
        StepperMotor& motor = g_StepperMotors[i];
        const int kind = (kKindChoice + i * kRowStride).Selected();
        // Any other selection, including none at all, leaves the motor unused.
        motor.kind = kind == 1 || kind == 2 ? MotorKind(kind) : MotorKind::None;
        motor.pins = common::UpperCase(common::Trim((kPinsField + i * kRowStride).Text()));
        const std::optional<double> steps = ParseTypedNumber((kStepsField + i * kRowStride).Text());
        // The range is checked before the cast, because converting a double that doesn't fit an
        // int is undefined. A fraction is dropped, so 200.7 becomes 200; the 0 marks unusable
        // text, which the next lines replace with the usual number, in the field as well.
        motor.steps_a_turn = steps && *steps >= 1 && *steps <= INT32_MAX ? static_cast<int>(*steps) : 0;
        if (motor.steps_a_turn < 1) {
            motor.steps_a_turn = kUsualStepsATurn;
            (kStepsField + i * kRowStride).SetText(std::to_string(kUsualStepsATurn));
        }
        motor.counted = motor.last_level = 0;
        motor.zero_offset = 0;
        (kHintLabel + i * kRowStride).SetText(StepperPinHint(motor));
        g_AnyStepperMotor |= motor.kind != MotorKind::None;
    }
    // Comes after the loop, so that the link finds every motor's new kind and pins in place.
    BoardDeviceLink().FollowStepperWiring();
    // If the link already has counts, they become the offsets and the dials start at 0; otherwise
    // the offsets stay at the zero set above.
    if (const StepperCounts counts = BoardDeviceLink().StepperPositions(); counts.counted) {
        for (int i = 0; i < kStepperMotorCount; ++i)
            g_StepperMotors[i].zero_offset = counts.steps[i];
    }
    Redraw();
}

void OnZero(int motor)
{
    FetchStepperMotorPositions();
    // Adding the position makes the offset equal to the raw count: 1000 + (1250 - 1000) = 1250.
    // The fetch above makes that the count of this moment, not of the last tick.
    g_StepperMotors[motor].zero_offset += GetStepperMotorPosition(motor);
    Redraw();
}

// Text that isn't a number above zero is ignored, and the last good value stays in use.
void OnSenseResistorEdit()
{
    const std::optional<double> ohms = ParseTypedNumber(kSenseField.Text());
    if (ohms && *ohms > 0) {
        g_TmcSenseResistor = *ohms;
        RefreshTmcDriverList();
    }
}

// The driver choice takes effect at once, while the two text fields wait for Use or Enter. The
// kind's number serves as the index into the choices, so their order must match MotorKind. The
// Zero handler captures i by value because it runs long after this function has returned.
ui::Item MotorRow(int i)
{
    const StepperMotor& motor = g_StepperMotors[i];
    return ui::Column({
                          ui::Row({
                              ui::Caption(std::to_string(i + 1)).Width(20),
                              (kKindChoice + i * kRowStride)
                                  .Create({"Not used", "STEP / DIR driver", "4 coils (ULN2003)"}, int(motor.kind))
                                  .Width(150)
                                  .OnChange(OnStepperPinsEdit),
                              (kPinsField + i * kRowStride)
                                  .Create(motor.pins)
                                  .Width(190)
                                  .Tip("STEP / DIR driver: GPstep,GPdir   4 coils: GPin1,GPin2,GPin3,GPin4"),
                              (kStepsField + i * kRowStride)
                                  .Create(std::to_string(motor.steps_a_turn))
                                  .Width(80)
                                  .Tip("Full steps in one turn of the shaft (with microsteps for a STEP / DIR driver): "
                                       "200 for a 1.8 "
                                       "degree motor, 2048 for a 28BYJ-48"),
                              (kZeroButton + i * kRowStride).Create("Zero").OnClick([i] { OnZero(i); }),
                              ui::Stretch(),
                          }),
                          (kHintLabel + i * kRowStride).Create(),
                      })
        .Spacing(1);
}

void Create()
{
    // These widths repeat those in MotorRow, which keeps the headings above their columns.
    std::vector<ui::Item> rows = {ui::Row({
        ui::Caption("Motor").Width(20),
        ui::Caption("Driver").Width(150),
        ui::Caption("Pins").Width(190),
        ui::Caption("Steps a turn").Width(80),
        ui::Stretch(),
        kUseButton.Create("Use").Tip("Use the settings typed above (Enter does the same)").OnClick(OnStepperPinsEdit),
    })};
    for (int i = 0; i < kStepperMotorCount; ++i)
        rows.push_back(MotorRow(i));
    rows.push_back(ui::Caption("TMC2208 / TMC2209 drivers (TMC22xx), by address:"));
    rows.push_back(ui::Row({
        ui::Caption("Sense resistor (ohm):"),
        kSenseField.Create(WithDecimals(g_TmcSenseResistor, 3))
            .Width(60)
            .Tip("The drivers' sense resistors (0.11 on most TMC2209 boards): the currents are worked out from it, "
                 "as the chip does")
            .OnChange(OnSenseResistorEdit),
        ui::Stretch(),
        kOnTopBox.Create("Always On Top").OnClick([] { kWindow.SetAlwaysOnTop(kOnTopBox.IsTicked()); }),
    }));
    rows.push_back(kDriverList
                       .Create({{"Driver", 50},
                                {"TX pin", 55},
                                {"Writes", 50},
                                {"Run current", 115},
                                {"Hold current", 115},
                                {"Microsteps", 70},
                                {"Mode", 80},
                                {"SGTHRS", 55},
                                {"TCOOLTHRS", 70}})
                       .Height(110));
    rows.push_back(kDials.Create(DrawStepperMotors, {700, 200}).Grow());
    CreateDeviceWindow(kWindow, "Quillon - Stepper Motors / TMC22xx drivers", {720, 580}, ui::Column(std::move(rows)));
    kWindow.AddShortcut(ui::Key::Return, ui::Command::SteppersReturn);
    // Last, because it reads the controls made above. It fills in the pin hints and passes on the
    // settings that the controls were created with.
    OnStepperPinsEdit();
}

// The flag lets the tick run; the forced redraw catches up with whatever changed while the window
// was hidden.
void Shown()
{
    g_StepperWindowShown = true;
    Redraw();
}

void Hidden()
{
    g_StepperWindowShown = false;
}

// The same function loads and saves, depending on the direction of the settings object. With no
// stored text, the motors keep the values they have.
void BindSettings(ui::Settings& settings)
{
    ui::SettingsGroup group = settings.Group("WiFiSim");
    if (settings.IsReading()) {
        if (const std::optional<std::string> text = group.Read("StepperMotors"))
            LoadStepperMotorsText(*text);
    } else {
        group.Write("StepperMotors", StepperMotorsText());
    }
}

void Start()
{
    RegisterDeviceWindow(kWindow, {.create = Create, .shown = Shown, .hidden = Hidden});
    ui::OnCommand(ui::Command::SteppersReturn, OnStepperPinsEdit);
    // Called on every turn, but a hidden window costs only this test.
    ui::OnEveryTurn([] {
        if (g_StepperWindowShown)
            TickStepperMotors();
    });
}

const ui::Feature kFeature({.settings = BindSettings, .start = Start});

} // namespace
} // namespace host
