/*
 * Turns the state of the pins into labels and draws them beside the board's picture.
 * LayOutPinLabels first describes each pin, choosing its text, colours and indicator from its
 * mode, and then Place gives it boxes for text, indicator and mouse in screen units from the
 * picture's corner. DrawPinLabels paints the finished labels without placing them again, so it
 * must be given the same scale as the layout. Pin states, user colours and the board's data are
 * read from shared globals, so labels are a snapshot and have to be laid out again after a change.
 */
#include "host/devices/windows/board/pin_labels.h"

#include "common/board/pin_map.h"
#include "host/devices/models/number_text.h"
#include "host/devices/models/pin_texts.h"
#include "host/devices/models/pins.h"
#include "host/devices/windows/board/board_art.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/engine.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

using Indicator = PinLabel::Indicator;
using ui::Colour;

constexpr Colour kOutline{150, 154, 160};
constexpr double kCornerRadius = 2.5;
constexpr int kSliderAspect = 5;

int Scaled(double units, double scale, int least = 0)
{
    // The floor keeps small gaps and fonts usable in a small picture: 6 units at scale 0.1 round
    // to 1 but give 2 when least is 2. With the default of 0, negative positions become 0.
    return std::max(int(std::lround(units * scale)), least);
}

ui::Font LabelFont(double scale)
{
    // Held between 5 and 36: a scale of 0.9 gives 7, 0.6 gives 5, and 5 would give 40 but gets 36.
    return ui::InterfaceFont(std::min(Scaled(8, scale, 5), 36));
}

Colour ScaleColour(Colour colour, double brightness)
{
    // The brightness is limited before the conversion, so a level outside 0 to 1 cannot wrap round
    // in the byte.
    const auto scaled = [&](uint8_t part) { return uint8_t(std::lround(part * std::clamp(brightness, 0.0, 1.0))); };
    return {scaled(colour.red), scaled(colour.green), scaled(colour.blue)};
}

// ---- What each label says

PinLabel DescribeSupplyPin(int pin)
{
    const std::string name(PhysicalPinLabel(pin));
    // Ground is grey, the three names below are blue, and any other supply pin falls through to
    // red.
    if (name == "GND")
        return {.supply_pin = pin, .text = name, .fill = {215, 215, 215}, .ink = {40, 40, 40}};
    if (name == "RUN" || name == "3V3_EN" || name == "ADC_VREF")
        return {.supply_pin = pin, .text = name, .fill = {225, 235, 250}, .ink = {30, 50, 110}};
    return {.supply_pin = pin, .text = name, .fill = {255, 225, 225}, .ink = {140, 20, 20}};
}

PinLabel WithLed(int gp, std::string text, double level, Indicator shape = Indicator::SquareLed)
{
    return {.gp = gp, .text = std::move(text), .indicator = shape, .led = PinLedColour(gp), .level = level};
}

// The level is the voltage as a share of the supply, the inverse of what ApplyAnalogSourceToPin
// does with a mouse position.
PinLabel WithSlider(int gp, std::string text)
{
    return {.gp = gp,
            .text = std::move(text),
            .indicator = Indicator::Slider,
            .level = g_PinState[gp].volts / kSupplyVolts};
}

PinLabel DescribeRolePin(int gp)
{
    const PinState& pin = g_PinState[gp];
    const std::string name = pin.program_name.empty() && gp == g_Board.led_pin ? "Onboard LED" : pin.program_name;
    const std::string role = GetPinModeName(gp);
    // With a name the role follows in brackets, and without one it follows the GPIO's name.
    // WithLed is used in both cases, but only a PIO pin shows its LED.
    PinLabel label = WithLed(gp, name.empty() ? GpName(gp) + " - " + role : name + "  (" + role + ")", pin.level,
                             pin.IsPio() ? Indicator::SquareLed : Indicator::None);
    label.fill = {225, 238, 255};
    label.ink = {20, 40, 110};
    return label;
}

PinLabel DescribePin(int gp)
{
    const PinState& pin = g_PinState[gp];
    const bool is_onboard_led = gp == g_Board.led_pin;
    // A name from the program replaces both the GPIO's name and its use, so the use is visible
    // just on unnamed pins.
    const auto named = [&](const std::string& use) {
        return pin.program_name.empty() ? GpName(gp) + " - " + use : pin.program_name;
    };
    switch (pin.mode) {
    case PinMode::Off: break;
    case PinMode::DigitalOut:
        // The onboard LED is shown lit only during a run, even if its pin is still high
        // afterwards. Other outputs keep showing their level.
        if (is_onboard_led)
            return WithLed(gp, pin.program_name.empty() ? "Onboard LED" : pin.program_name,
                           pin.level && CurrentRun().IsActive());
        return WithLed(gp, named("Output"), pin.level);
    case PinMode::DigitalIn:
        return WithLed(gp, named(pin.interrupt == PinInterrupt::None ? "Input" : "Interrupt"), pin.level,
                       Indicator::RoundLed);
    case PinMode::Pwm:
        // The LED's light follows the servo: position 0 gives 0.3 and position 100 gives 0.8, so
        // it still glows at 0.
        if (pin.is_servo)
            return WithLed(gp, named("Servo") + "  " + WithDecimals(pin.ServoAngle(), 0) + "°",
                           pin.servo_position / 200 + 0.3);
        return WithLed(gp, named("PWM") + "  " + WithDecimals(pin.pwm_duty, 0) + "%", pin.pwm_duty / 100);
    case PinMode::Special: return DescribeRolePin(gp);
    case PinMode::AnalogIn: return WithSlider(gp, named("Analog") + "  " + GetPinValueText(gp));
    case PinMode::Counting: return WithSlider(gp, named(GetCounterModeName(gp)) + "  " + GetPinValueText(gp));
    }
    // A pin that is off gets a label even when its text is empty, because the mouse area is needed
    // for the hover tip. DrawPinLabels skips such a label.
    return {.gp = gp,
            .text = g_ShowUnusedPinNames && !is_onboard_led ? GpName(gp) : "",
            .fill = {244, 244, 244},
            .ink = {120, 120, 120}};
}

// ---- Where it goes

ui::Rect Union(ui::Rect a, ui::Rect b)
{
    const int x = std::min(a.x, b.x);
    const int y = std::min(a.y, b.y);
    return {x, y, std::max(a.Right(), b.Right()) - x, std::max(a.Bottom(), b.Bottom()) - y};
}

void Place(PinLabel& label, ui::PointF position, double scale)
{
    const std::optional<double> pad_label_y = PadLabelY(label.gp);
    const ui::Size text = ui::MeasureText(LabelFont(scale), label.text);
    const int gap = Scaled(6, scale, 2);
    const int width = text.width + 2 * Scaled(4, scale, 2);
    // Labels of the large board's grid are 2 pixels lower in height than others.
    const int height = text.height + 2 * Scaled(2, scale, 1) - (pad_label_y ? 2 : 0);
    const int top = Scaled(pad_label_y.value_or(position.y), scale) - height / 2;
    // An LED is as wide as the label is high, and a slider five times as wide.
    const int indicator =
        label.indicator == Indicator::None ? 0 : height * (label.indicator == Indicator::Slider ? kSliderAspect : 1);
    const int indicator_room = indicator > 0 ? indicator + gap : 0;

    label.pin = {Scaled(position.x, scale), Scaled(position.y, scale)};
    label.has_leader = pad_label_y && !label.text.empty();
    // The onboard LED lights up at its own place on the picture, with its text to the right of it.
    // A slider would not fit there, so that pin then gets a label at the side like the others.
    if (label.gp == g_Board.led_pin && label.indicator != Indicator::Slider) {
        const int radius = Scaled(6, scale, 4);
        label.indicator = label.indicator == Indicator::None ? Indicator::None : Indicator::RoundLed;
        label.indicator_box = {label.pin.x - radius, label.pin.y - radius, 2 * radius, 2 * radius};
        label.text_box = {Scaled(position.x + 16, scale), top, width, height};
    } else if (position.x < kBoardWidth / 2) {
        // On the left, things are placed outwards from the edge at 0. With a gap of 5, an
        // indicator of 12 and text 60 wide, the indicator starts at -17 and the text runs from -82
        // to -22, which leaves a gap of 5 between them.
        label.indicator_box = {-gap - indicator, top, indicator, height};
        label.text_box = {-gap - indicator_room - width, top, width, height};
    } else {
        // The mirror image on the right: at scale 0.9 the edge is at 174, so with the same sizes
        // the indicator starts at 179 and the text at 196.
        const int start = Scaled(kBoardWidth, scale) + gap;
        label.indicator_box = {start, top, indicator, height};
        label.text_box = {start + indicator_room, top, width, height};
    }

    // A pin that is off answers to the mouse on its pad in the picture, not on its label. Testing
    // gp first keeps a supply pin's -1 out of g_PinState.
    if (label.gp >= 0 && g_PinState[label.gp].mode == PinMode::Off)
        label.area = {Scaled(position.x - 7, scale), Scaled(position.y - 5, scale), Scaled(14, scale),
                      Scaled(10, scale)};
    else
        label.area = Union(label.text_box, label.indicator_box);
}

// ---- Drawing

void DrawLed(ui::Painter& painter, const PinLabel& label)
{
    const ui::RectF box = label.indicator_box;
    const ui::PointF centre{box.x + box.width / 2, box.y + box.height / 2};
    // Half the width as corner radius turns the square box into a circle.
    const double corner = label.indicator == Indicator::RoundLed ? box.width / 2 : kCornerRadius;
    Colour glow = label.led;
    glow.alpha = uint8_t(200 * std::clamp(label.level, 0.0, 1.0));
    painter.FillGlow(centre, box.width, glow);
    // An unlit LED keeps 28% of its colour, so it can still be recognised; at level 0.5 it has
    // 64%.
    painter.FillRect(box, ScaleColour(label.led, 0.28 + 0.72 * label.level), corner);
    painter.FillGlow({centre.x - box.width / 6, centre.y - box.height / 5}, box.width / 3.5, {255, 255, 255, 130});
    painter.OutlineRect(box, {40, 40, 40}, 1, corner);
}

void DrawSlider(ui::Painter& painter, const PinLabel& label)
{
    const ui::RectF box = label.indicator_box;
    const double knob = box.height / 2 - 1.5;
    const double middle = box.y + box.height / 2;
    // The track is inset so that the knob stays inside the box at both ends. A box of 65 by 13 has
    // a knob of radius 5 and a track of 52 that starts 6.5 from the left.
    const double start = box.x + knob + 1.5;
    const double length = box.width - 2 * (knob + 1.5);
    const ui::PointF at{start + std::clamp(label.level, 0.0, 1.0) * length, middle};
    painter.FillRect(box, {235, 235, 235}, kCornerRadius);
    painter.OutlineRect(box, kOutline, 1, kCornerRadius);
    painter.Line({start, middle}, {start + length, middle}, {160, 160, 160}, 4);
    painter.Line({start, middle}, at, {0, 150, 60}, 4);
    painter.FillCircle(at, knob, ui::kWhite);
    painter.OutlineCircle(at, knob, {60, 60, 60});
}

void DrawLeader(ui::Painter& painter, const PinLabel& label)
{
    constexpr Colour kLeader{205, 212, 222};
    const ui::Rect& near = label.indicator_box;
    // The line ends at the side of the indicator that faces the picture. Without an indicator at
    // the side, its box has no width and lies on the text's inner edge, so the line reaches the
    // text instead.
    painter.Line(label.pin, {near.x < 0 ? near.Right() : near.x, near.y + near.height / 2.0}, kLeader, 0.8);
    painter.FillCircle(label.pin, 2, {70, 70, 70});
}

void DrawPinLabel(ui::Painter& painter, const PinLabel& label)
{
    if (label.has_leader)
        DrawLeader(painter, label);
    painter.FillRect(label.text_box, label.fill, kCornerRadius);
    painter.OutlineRect(label.text_box, kOutline, 1, kCornerRadius);
    painter.TextIn(label.text_box, label.text, label.ink, ui::Align::Centre);
    if (label.indicator == Indicator::Slider)
        DrawSlider(painter, label);
    else if (label.indicator != Indicator::None)
        DrawLed(painter, label);
}

} // namespace

std::vector<PinLabel> LayOutPinLabels(double scale)
{
    std::vector<PinLabel> labels;
    for (int pin = 1; pin <= common::kHeaderPins; ++pin) {
        // The reference from emplace_back is used up before the next label is added, which may
        // move the vector's contents.
        if (!PhysicalPinLabel(pin).empty())
            Place(labels.emplace_back(DescribeSupplyPin(pin)), GetHeaderPinPosition(pin), scale);
    }
    // highest_gp is itself a valid GPIO, hence the inclusive end. GPIOs that are not brought out
    // get no label.
    for (int gp = 0; gp <= g_Board.highest_gp; ++gp) {
        if (const std::optional<ui::PointF> position = GetPinPicturePosition(gp))
            Place(labels.emplace_back(DescribePin(gp)), *position, scale);
    }
    return labels;
}

void DrawPinLabels(ui::Painter& painter, const std::vector<PinLabel>& labels, double scale)
{
    painter.SetFont(LabelFont(scale));
    for (const PinLabel& label : labels) {
        if (!label.text.empty())
            DrawPinLabel(painter, label);
    }
}

Colour PinLedColour(int gp)
{
    constexpr Colour kGreen{0, 255, 60};
    constexpr Colour kOrange{255, 120, 0};
    constexpr Colour kRed{255, 30, 30};
    const PinMode mode = g_PinState[gp].mode;
    const bool is_green = mode == PinMode::DigitalIn || gp == g_Board.led_pin;
    // The user's colour goes before everything else. PWM comes next, so a PWM pin is orange even
    // if it drives the onboard LED.
    return g_PinColours[gp].value_or(mode == PinMode::Pwm ? kOrange : is_green ? kGreen : kRed);
}

} // namespace host
