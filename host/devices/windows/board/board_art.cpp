/*
 * Paints the board's picture and tells other code where each GPIO sits on it. Everything is in the
 * picture's own units, partly fixed and partly from GetBoardGeometry, and the flags in g_Board
 * choose between the variants. Painting runs from the bottom up: laminate, traces, pads, then
 * parts, each covering the ends of what lies beneath. The position functions use the same tables
 * and geometry as the painting, so a moved pad moves its marker too.
 */
#include "host/devices/windows/board/board_art.h"

#include "common/board/pin_map.h"
#include "host/devices/models/pin_texts.h"
#include "host/devices/models/pins.h"

namespace host {
namespace {

using ui::Align;
using ui::Colour;
using ui::Orientation;
using ui::Painter;
using ui::PointF;
using ui::RectF;

constexpr double kMiddle = kBoardWidth / 2;
constexpr int kPinsPerSide = common::kHeaderPins / 2;

constexpr Colour kGold{226, 188, 92};
constexpr Colour kDarkGold{170, 132, 48};
constexpr Colour kHole{250, 250, 250};
constexpr Colour kSilk{236, 243, 240};
constexpr Colour kTrace{255, 255, 255, 30};
constexpr Colour kShadow{0, 0, 0, 60};
constexpr Colour kSolder{196, 200, 205};
constexpr Colour kBrightMetal{232, 235, 239};
constexpr Colour kDullMetal{160, 166, 174};

// The large board's extra pads, and its analogue inputs, which take the header pins that GP26 to GP28 have elsewhere.
constexpr int kPadRows = 3;
constexpr int kPadColumns = 5;
// GP numbers by row and column. kPadY and kPadX are indexed the same way, so a change of order
// here moves the pads' markers, though the painted grid looks the same.
constexpr int kPadPins[kPadRows][kPadColumns] = {{43, 33, 30, 27, 24}, {44, 34, 31, 28, 25}, {45, 35, 32, 29, 26}};
constexpr double kPadX[kPadColumns] = {50, 73, 97, 120, 143};
constexpr double kPadY[kPadRows] = {519, 543, 566};
// Indexed by ADC channel: channel 0 is at header pin 31, channel 2 at 34.
constexpr int kAnalogHeaderPins[] = {31, 32, 34};
// GPIOs up to this one are placed by their physical pin number; higher ones need the LED, pad or
// analogue lookup.
constexpr int kLastHeaderGp = 22;

struct Pad {
    int row;
    int column;
};

std::optional<Pad> FindPad(int gp)
{
    // The board test sits in the loop condition, so a board without the extra pads finds nothing,
    // even for a number in the table.
    for (int row = 0; g_Board.rp2350b && row < kPadRows; ++row) {
        for (int column = 0; column < kPadColumns; ++column) {
            if (kPadPins[row][column] == gp)
                return Pad{row, column};
        }
    }
    return std::nullopt;
}

RectF Around(PointF centre, double width, double height)
{
    return {centre.x - width / 2, centre.y - height / 2, width, height};
}

void DrawShadow(Painter& painter, RectF box, double radius)
{
    // Shifted right and down, so it must be painted before the part that casts it, or it would
    // darken the part.
    painter.FillRect({box.x + 0.6, box.y + 1.6, box.width + 0.6, box.height}, kShadow, radius);
}

// Fonts come in whole points, so small print is drawn large and scaled down.
void Print(Painter& painter, PointF centre, double points, std::string_view text, Colour colour, int style = 0)
{
    // The scale is points / 24, so 6 point print is drawn at a quarter size. `points` is a double,
    // which keeps the division from truncating to 0.
    constexpr int kDrawnPoints = 24;
    painter.Transformed(centre, points / kDrawnPoints, 0, [&] {
        painter.SetFont(ui::InterfaceFont(kDrawnPoints, style));
        // Inside the transform the origin is the print's centre. The box is far larger than the
        // small print needs, and serves to centre it.
        painter.TextIn(Around({0, 0}, 1000, 100), text, colour, Align::Centre);
    });
}

void DrawLaminate(Painter& painter, double height)
{
    // The top edge lies at 8, so the USB socket, which starts at 0, juts out over it.
    const RectF board{5, 8, kBoardWidth - 10, height - 12};
    const bool is_blue = g_Board.rp2350b;
    DrawShadow(painter, board, 8);
    painter.FillGradient(board, is_blue ? Colour{28, 78, 138} : Colour{16, 122, 86},
                         is_blue ? Colour{18, 52, 102} : Colour{8, 88, 66}, Orientation::Vertical, 8);
    painter.OutlineRect(board, {0, 0, 0, 90}, 1, 8);
}

// Each GPIO's track runs in from its pad and fans in towards the chip.
void DrawTraces(Painter& painter, PointF chip)
{
    for (int pin = 1; pin <= common::kHeaderPins; ++pin) {
        // Pins with a fixed label, such as GND, get no track.
        if (!PhysicalPinLabel(pin).empty())
            continue;
        const PointF pad = GetHeaderPinPosition(pin);
        const double side = pad.x < kMiddle ? -1 : 1;
        // Squeezes the rows together at the chip: a pad 200 units above its centre ends 22 above
        // it.
        const double end_y = chip.y + (pad.y - chip.y) * 0.11;
        // The farther a pad is from the chip's row, the nearer its lane runs to the middle: 56
        // units out at the same height, 35 at a distance of 200. Tracks on one side thus nest
        // instead of crossing.
        const double lane_x = kMiddle + side * (56 - std::abs(pad.y - chip.y) * 0.105);
        // Half the vertical run at most, so the two corners of a short track meet rather than
        // overshoot. A run of 6 bends by 3; a run of 50 is held to 4. The sign follows the
        // direction, hence the abs() for the horizontal parts.
        const double bend = std::clamp((end_y - pad.y) / 2, -4.0, 4.0);
        painter.Polyline({pad,
                          {lane_x + side * std::abs(bend), pad.y},
                          {lane_x, pad.y + bend},
                          {lane_x, end_y - bend},
                          {lane_x - side * std::abs(bend), end_y},
                          {chip.x, end_y}},
                         kTrace, 0.9);
    }
}

void DrawHole(Painter& painter, PointF centre, double radius)
{
    // The darker disc goes first and shows as a rim 0.8 wide.
    painter.FillCircle(centre, radius + 0.8, kDarkGold);
    painter.FillCircle(centre, radius, kHole);
}

void DrawRoundPad(Painter& painter, PointF centre, double radius, double hole_radius)
{
    painter.FillCircle(centre, radius, kGold);
    DrawHole(painter, centre, hole_radius);
}

// A pad reaches the board's edge; a ground pad is square.
void DrawHeaderPad(Painter& painter, int pin)
{
    constexpr double kRadius = 7;
    const PointF centre = GetHeaderPinPosition(pin);
    const bool is_left = centre.x < kMiddle;
    const double edge = is_left ? 5 : kBoardWidth - 5;
    // The strip runs from the pad's centre to the laminate's side edge. min() and abs() give a
    // positive width on either side.
    painter.FillRect({std::min(edge, centre.x), centre.y - kRadius, std::abs(centre.x - edge), 2 * kRadius}, kGold);
    // The corners of this square stay visible around the round pad painted next.
    if (PhysicalPinLabel(pin) == "GND")
        painter.FillRect(Around(centre, 2 * kRadius, 2 * kRadius), kGold, 1);
    DrawRoundPad(painter, centre, kRadius, 3.6);
    // Numbers pin 1 and every fifth pin, on the side of the pad that faces the board's middle.
    if (pin == 1 || pin % 5 == 0)
        Print(painter, {centre.x + (is_left ? 13 : -14), centre.y}, 5, std::to_string(pin), kSilk);
}

void DrawUsbSocket(Painter& painter)
{
    const RectF shell{kMiddle - 31, 0, 62, 46};
    // Painted before the shell, which hides their upper ends: they span 44 to 52, and the shell
    // ends at 46.
    for (int contact = -3; contact <= 3; ++contact)
        painter.FillRect(Around({kMiddle + contact * 6, 48}, 3, 8), kSolder, 0.5);
    DrawShadow(painter, shell, 4);
    painter.FillGradient(shell, kBrightMetal, kDullMetal, Orientation::Vertical, 4);
    painter.OutlineRect(shell, {112, 118, 126}, 0.8, 4);
    for (const int side : {-1, 1})
        painter.FillRect(Around({kMiddle + side * 15, 20}, 7, 10), {96, 102, 110}, 1.5);
    painter.Line({shell.x + 3, 37}, {shell.x + shell.width - 3, 37}, {128, 134, 142}, 0.7);
}

// A resistor or a capacitor.
void DrawPassive(Painter& painter, PointF centre, double degrees, Colour body)
{
    // The part is laid out around the origin, lying flat; 90 degrees stands it upright.
    painter.Transformed(centre, 1, degrees, [&] {
        painter.FillRect(Around({0, 0}, 10, 5), kSolder, 1);
        painter.FillRect(Around({0, 0}, 5.5, 5), body);
    });
}

void DrawPackage(Painter& painter, PointF centre, double width, double height)
{
    const RectF body = Around(centre, width, height);
    DrawShadow(painter, body, 2);
    painter.FillGradient(body, {56, 59, 65}, {28, 30, 34}, Orientation::Vertical, 2);
    // The dot in the top left corner, as on a chip's pin 1.
    painter.FillCircle({body.x + 4.5, body.y + 4.5}, 1.4, {120, 124, 130});
}

void DrawProcessor(Painter& painter, PointF centre, double size)
{
    // Leads on each side: 13 for a size of 56, 15 for 66.
    const int leads = int(size / 4) - 1;
    for (int lead = 0; lead < leads; ++lead) {
        // Centres the row on the chip: 13 leads run from -22.8 to 22.8.
        const double offset = (lead - (leads - 1) / 2.0) * 3.8;
        // One bar makes two opposite leads, because it passes under the whole chip and sticks out
        // 3.5 at each end. The package must therefore be painted after the loop.
        painter.FillRect(Around({centre.x + offset, centre.y}, 1.8, size + 7), kSolder);
        painter.FillRect(Around({centre.x, centre.y + offset}, size + 7, 1.8), kSolder);
    }
    DrawPackage(painter, centre, size, size);
    // The most specific flag is tested first, so a board with both flags set is marked RP2350B.
    Print(painter, centre, 6.5, g_Board.rp2350b ? "RP2350B" : g_Board.rp2350 ? "RP2350" : "RP2040", {200, 204, 210});
}

void DrawSmallChip(Painter& painter, PointF centre, double width, int leads)
{
    // Each bar forms a left and a right lead, 4 units showing on either side once the package
    // covers its middle. Four leads sit at -8.25, -2.75, 2.75 and 8.25.
    for (int lead = 0; lead < leads; ++lead)
        painter.FillRect(Around({centre.x, centre.y + (lead - (leads - 1) / 2.0) * 5.5}, width + 8, 2.4), kSolder, 0.5);
    DrawPackage(painter, centre, width, leads * 5.5 + 2);
}

void DrawMetalCan(Painter& painter, RectF can, double radius)
{
    DrawShadow(painter, can, radius);
    painter.FillGradient(can, kBrightMetal, kDullMetal, Orientation::Vertical, radius);
    painter.OutlineRect(can, {120, 126, 134}, 0.7, radius);
}

void DrawBootButton(Painter& painter, PointF centre)
{
    // The can comes first, then the shadow set slightly lower, then the button, which leaves only
    // a crescent of shadow visible.
    DrawMetalCan(painter, Around(centre, 26, 26), 3);
    painter.FillCircle({centre.x, centre.y + 0.8}, 8.4, kShadow);
    painter.FillCircle(centre, 8, {250, 250, 248});
    Print(painter, {centre.x, centre.y + 20}, 4.6, "BOOTSEL", kSilk);
}

void DrawOnboardLed(Painter& painter, PointF centre)
{
    painter.FillRect(Around(centre, 7, 15), kSolder, 1);
    painter.FillRect(Around(centre, 7, 9), {232, 240, 200}, 1);
    Print(painter, {centre.x + 2, centre.y + 14}, 4.6, "LED", kSilk);
}

// Parts placed by chip.y follow the processor if it moves; the others have fixed places and must
// be shifted by hand.
void DrawSupportParts(Painter& painter, PointF chip)
{
    constexpr Colour kCapacitor{186, 146, 96};
    constexpr Colour kResistor{36, 38, 42};
    DrawBootButton(painter, {70, 124});
    DrawSmallChip(painter, {130, 116}, 14, 3);
    DrawPassive(painter, {124, 138}, 0, kCapacitor);
    DrawPassive(painter, {138, 138}, 0, kCapacitor);
    DrawSmallChip(painter, {kMiddle, 170}, 22, 4);
    for (const int side : {-1, 1}) {
        DrawPassive(painter, {kMiddle + side * 6, 64}, 90, kResistor);
        DrawPassive(painter, {kMiddle + side * 27, 176}, 90, kCapacitor);
        DrawPassive(painter, {kMiddle + side * 24, chip.y + 52}, 90, kCapacitor);
    }
    DrawMetalCan(painter, Around({kMiddle, chip.y + 52}, 26, 15), 5);
}

void DrawName(Painter& painter, double y, std::string_view name)
{
    Print(painter, {kMiddle, y}, 19, name, kSilk, ui::kBold);
    Print(painter, {kMiddle, y + 21}, 5.5, "C O R V A L I S", kSilk);
}

void DrawDebugPads(Painter& painter, double y)
{
    Print(painter, {kMiddle, y - 14}, 4.6, "DEBUG", kSilk);
    for (const int offset : {-22, 0, 22})
        DrawRoundPad(painter, {kMiddle + offset, y}, 6.5, 3.2);
}

void DrawRadio(Painter& painter)
{
    DrawMetalCan(painter, Around({kMiddle, 352}, 88, 70), 4);
    Print(painter, {kMiddle, 344}, 10, "Netwren", {70, 76, 86}, ui::kBold);
    Print(painter, {kMiddle, 363}, 5.5, "2.4 GHz WiFi", {84, 90, 100});
    // Starts just below the can, whose lower edge is at 387, and leads left to the first turn.
    std::vector<PointF> antenna = {{kMiddle, 388}, {kMiddle, 402}, {56, 402}};
    for (int turn = 0; turn < 4; ++turn) {
        const double x = 56 + turn * 23;
        // Each turn goes down, across and up again. The next one starts 11.5 further on at the
        // same height, so the single polyline joins them into a meander from 56 to 136.5.
        antenna.insert(antenna.end(), {{x, 414}, {x, 440}, {x + 11.5, 440}, {x + 11.5, 414}});
    }
    painter.Polyline(antenna, kGold, 2.6);
}

void DrawPadGrid(Painter& painter, double height)
{
    painter.OutlineRect({36, 505, 121, 75}, kSilk, 0.8, 4);
    for (const double y : kPadY) {
        for (const double x : kPadX)
            DrawRoundPad(painter, {x, y}, 7, 3.6);
    }
    // The two large holes in the bottom corners, placed from the board's height.
    for (const double x : {26.0, kBoardWidth - 26})
        DrawRoundPad(painter, {x, height - 26}, 11, 7);
    DrawDebugPads(painter, height - 24);
}

} // namespace

// The order of calls is the stacking order. Traces run all the way to the chip's centre, so the
// processor has to come after them, and the header pads have to cover their outer ends.
void DrawBoardArt(Painter& painter)
{
    const BoardGeometry& geometry = GetBoardGeometry();
    const PointF chip{kMiddle, 232};
    DrawLaminate(painter, geometry.height);
    DrawTraces(painter, chip);
    for (int pin = 1; pin <= common::kHeaderPins; ++pin)
        DrawHeaderPad(painter, pin);
    DrawUsbSocket(painter);
    DrawOnboardLed(painter, {geometry.led_x, geometry.led_y});
    DrawSupportParts(painter, chip);
    DrawProcessor(painter, chip, g_Board.rp2350b ? 66 : 56);

    // The radio and its antenna take the space of the name and the debug pads, so a network board
    // stops here.
    if (g_Board.network)
        return DrawRadio(painter);
    DrawName(painter, g_Board.rp2350b ? 400 : 352, "Zedu");
    if (g_Board.rp2350b) {
        DrawSmallChip(painter, {kMiddle, 334}, 26, 4);
        DrawPadGrid(painter, geometry.height);
    } else {
        DrawDebugPads(painter, geometry.height - 20);
    }
}

// Numbers run down the left column and back up the right, so pin 1 and the last pin share the top
// row. The pin must be from 1 to kHeaderPins; it is not checked here.
PointF GetHeaderPinPosition(int pin)
{
    const BoardGeometry& geometry = GetBoardGeometry();
    const bool is_left = pin <= kPinsPerSide;
    return {is_left ? geometry.left_column_x : geometry.right_column_x,
            geometry.first_row_y + (is_left ? pin - 1 : common::kHeaderPins - pin) * geometry.pin_pitch};
}

std::optional<PointF> GetPinPicturePosition(int gp)
{
    // Comes before the pad table, which also holds GP25: on a board whose LED is on that pin, the
    // LED wins.
    if (gp == g_Board.led_pin)
        return PointF{GetBoardGeometry().led_x, GetBoardGeometry().led_y};
    // Must precede the analogue lookup, or GP26 on the large board would be placed at a header pin
    // instead of its pad.
    if (const std::optional<Pad> pad = FindPad(gp))
        return PointF{kPadX[pad->column], kPadY[pad->row]};
    if (gp <= kLastHeaderGp)
        return GetHeaderPinPosition(GetPhysicalPin(gp));
    // Only the channels that have a header pin in the table are placed; any other GPIO has no
    // position.
    if (const int channel = GetAdcChannel(gp); channel >= 0 && channel < std::ssize(kAnalogHeaderPins))
        return GetHeaderPinPosition(kAnalogHeaderPins[channel]);
    return std::nullopt;
}

// Spreads the labels evenly down two columns, taking the pads row by row. On the left, row 1,
// column 1 is the fourth label, at 503 + 16 * 3 = 551. On the right, row 2, column 4 is the ninth
// and last, at 497 + 15.5 * 8 = 621.
std::optional<double> PadLabelY(int gp)
{
    const std::optional<Pad> pad = FindPad(gp);
    if (!pad)
        return std::nullopt;
    // The first two columns are labelled on the left, the other three on the right.
    return pad->column < 2 ? 503 + 16 * (2 * pad->row + pad->column) : 497 + 15.5 * (3 * pad->row + pad->column - 2);
}

} // namespace host
