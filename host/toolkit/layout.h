// What a window holds: gadgets in rows, columns, forms and grids that space themselves evenly and never clip a
// caption, or at fixed places.
//
//     kWindow.Create("Quillon - Example", {320, 0}, ui::WindowStyle::Tool, ui::Column({
//         ui::Form({{"Topic", kTopic.Create("quillon/test")},
//                   {"Delay", ui::Row({kDelay.Create(0, 2000, 50).OnChange(ApplyDelay), ui::Caption("ms")})}}),
//         kLog.Create(200),
//         ui::Row({ui::Stretch(), kSend.Create("Send").Tip("Send it to the program").OnClick(Send)}),
//     }));
#pragma once

#include "host/toolkit/events.h"
#include "host/toolkit/font.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// A gadget, a gap or an arrangement of further items. Gadget::Create and the functions below make them.
struct Item {
    enum class Kind { Gadget, Space, Row, Column, Grid, Form, Fixed };

    // For any item. Text fields, sliders, lists, logs and canvases take spare room without being asked to.
    Item Grow(int share = 1) &&;
    Item Width(int units) &&;                        // exactly; a gadget with a caption is never made too narrow for it
    Item Height(int units) &&;                       // exactly
    Item At(int x, int y, int width, int height) &&; // inside Fixed

    // For arrangements. The outermost one of a window has a margin unless it is told otherwise.
    Item Margin(int units) &&;
    Item Spacing(int units) &&;

    // For gadgets.
    Item Tip(std::string_view text) &&;
    Item WithFont(const Font& font) &&;
    Item WithColours(Colour text, Colour background) &&;
    Item Disabled() &&;
    Item Hidden() &&;
    Item On(EventType type, Handler handler) &&;
    Item OnClick(Handler handler) &&;
    Item OnChange(Handler handler) &&;
    Item OnMouse(Handler handler) &&; // moves, buttons and the wheel of a canvas or an image

    Kind kind = Kind::Fixed;
    HostGadgetId gadget = kNoGadget;
    std::vector<Item> children;
    int columns = 0;
    int share = 0;
    std::optional<int> margin;
    std::optional<int> spacing;
    std::optional<Rect> place;
};

struct FormRow {
    std::string caption;
    Item field;
};

Item Row(std::vector<Item> items);
Item Column(std::vector<Item> items);
Item Grid(int columns, std::vector<Item> items); // filled row by row
Item Form(std::vector<FormRow> rows);
Item Fixed(std::vector<Item> items = {}); // placed by At, or later by Gadget::Place

Item Stretch();
Item Space(int units);

// Gadgets that need no number because nothing changes them.
Item Caption(std::string_view text);
Item Heading(std::string_view text);
Item Separator();
Item Group(std::string_view title, Item content);

} // namespace ui
