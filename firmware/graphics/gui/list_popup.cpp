// The popup of a LISTBOX: the items in rows above or below the box, with arrow rows to scroll a list that does not
// fit. A touch highlights an item and its release chooses it.
#include "firmware/graphics/gui/control_drawing.h"
#include "firmware/graphics/gui/controls.h"
#include "firmware/graphics/gui/keypads.h"
#include "firmware/graphics/gui/touch_processing.h"
#include "firmware/graphics/shapes/shapes.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/devices/touch/pointer.h"

#include <algorithm>

namespace fw {

// Scroll sets this only when the list has really moved. Press in touch_processing.cpp reads it
// after each pen-down to decide whether the press repeats, so at either end of the list the repeat
// stops by itself.
constinit bool ListBoxArrowRepeat = false;

namespace {

constexpr int kDimmed = -55;

GuiControl& Box()
{
    return Ctrl[InvokingCtrl];
}

// A row is as tall as the box, but at least two pixels more than the font. With a 12-pixel font a
// box 13 high gives rows of 14, and one 30 high gives rows of 30. Drawing, layout and hit test all
// divide or multiply by this value, so they have to take it from here.
int ListBoxRowH(const GuiControl& c)
{
    const int height = c.y2 - c.y1;
    return height > gui_font_height + 1 ? height : gui_font_height + 2;
}

// With arrow rows the items start one row down. ListBoxDrawPopup and PenDown both use this, which
// keeps the item drawn and the item touched the same.
int FirstRowTop(const GuiControl& c)
{
    const ListRecord& list = ListOf(c);
    return list.y1 + (list.arrows ? ListBoxRowH(c) : 0);
}

// The triangle keeps a quarter row clear at both ends. For a row of 20 at top 100 the upward arrow
// has its apex at 105 and its base at 115, and the downward one swaps the two.
void DrawArrowRow(const GuiControl& c, int top, bool upward, bool dimmed)
{
    const ListRecord& list = ListOf(c);
    const int r = ListBoxRowH(c);
    DrawBox(list.x1 + 1, top, list.x2 - 1, top + r - 1, 0, c.bc, c.bc);
    const int cx = (list.x1 + list.x2) / 2;
    const int apex = upward ? top + r / 4 : top + r - r / 4;
    const int base = upward ? top + r - r / 4 : top + r / 4;
    const int colour = dimmed ? ChangeBright(c.fc, kDimmed) : c.fc;
    DrawTriangle(cx, apex, cx - r / 3, base, cx + r / 3, base, colour, colour);
}

void ListBoxDrawPopup(int ref)
{
    GuiControl& c = Ctrl[ref];
    ListRecord& list = ListOf(c);
    const int r = ListBoxRowH(c);
    const int fw = std::max<int>(gui_font_width, 1);
    DrawBox(list.x1, list.y1, list.x2, list.y2, 1, c.fc, gui_bcolour);
    // A highlight below zero is a marker and not an item, so the control's current value is shown
    // as chosen instead.
    const int chosen = list.highlighted >= 0 ? list.highlighted : static_cast<int>(c.value);
    // One character width is given up as margin, half of it before the text: 100 pixels and a font
    // 8 wide leave (100 - 8) / 8 = 11 characters. Longer items are cut.
    const int fits = std::max(0, (list.x2 - list.x1 - fw) / fw);
    for (int row = 0; row < list.rows_shown; ++row) {
        const int item = list.first + row;
        const int top = FirstRowTop(c) + row * r;
        int fc = c.fc, bc = c.bc;
        if (item == chosen)
            std::swap(fc, bc);
        DrawBox(list.x1 + 1, top, list.x2 - 1, top + r - 1, 0, bc, bc);
        GUIPrintString(list.x1 + fw / 2, top + r / 2, gui_font, {Horizontal::Left, Vertical::Middle}, fc, bc,
                       ListBoxGetItem(ref, item).substr(0, fits));
    }
    if (list.arrows) {
        DrawArrowRow(c, list.y1, true, list.first == 0);
        DrawArrowRow(c, list.y2 - r, false, list.first + list.rows_shown >= list.count);
    }
}

// Used for a choice, for a touch outside and for a cancel; c.value is left alone, so the caller
// stores a choice beforehand. LastRef is set here because Release returns early for a surface and
// does not record it.
void ListBoxClose(int ref)
{
    ListRecord& list = ListOf(Ctrl[ref]);
    DrawRectangle(list.x1, list.y1, list.x2, list.y2, gui_bcolour);
    list.highlighted = kNoItem;
    InvokingCtrl = 0;
    ListBoxArrowRepeat = false;
    LastRef = ref;
    PopUpRedrawAll(0, false);
}

void Open()
{
    GuiControl& c = Box();
    ListRecord& list = ListOf(c);
    const int r = ListBoxRowH(c);
    // Whole rows that fit under and over the box. For a screen 480 high, a box from 200 to 230 and
    // rows of 30, that is 8 below and 6 above.
    const int below = (VRes - c.y2) / r, above = c.y1 / r;
    const int room = std::max(1, std::max(below, above));
    // No wanted row count, or one larger than the list, means as many rows as there are items.
    int rows = list.rows_wanted && list.count >= list.rows_wanted ? list.rows_wanted : list.count;
    rows = std::min(std::max(rows, 1), room);
    bool arrows = rows < list.count;
    // The two arrow rows must fit in the room as well. With room for 8 and 20 items, rows goes
    // from 8 to 6, and 6 + 2 fills the room. Where there is room for only one or two rows, the
    // arrows are dropped and items take all of it.
    if (arrows && rows + 1 >= room) {
        if (std::max(below, above) > 2)
            rows = room - 2;
        else
            rows = room, arrows = false;
    }
    const int height = (rows + 2 * arrows) * r;
    list.x1 = c.x1;
    list.x2 = c.x2;
    // The popup opens on the side with more room, and below when both are equal. The clamp matters
    // when neither side holds a whole row, as room is then still taken as 1.
    const int top = below < above ? c.y1 - height : c.y2;
    list.y1 = static_cast<int16_t>(std::clamp(top, 0, static_cast<int>(VRes)));
    list.y2 = static_cast<int16_t>(std::clamp(top + height, 0, static_cast<int>(VRes)));
    list.rows_shown = static_cast<int16_t>(rows);
    list.arrows = arrows;
    // The list scrolls no further than needed to show the current value: with first 0, 6 rows and
    // value 10, first becomes 5 and items 5 to 10 are visible. The clamp that follows keeps the
    // last page full.
    const int wanted = std::max(0, static_cast<int>(c.value));
    if (wanted < list.first)
        list.first = wanted;
    else if (wanted >= list.first + rows)
        list.first = wanted - rows + 1;
    list.first = std::clamp(list.first, 0, std::max(0, list.count - rows));
    // The pen is still down from the touch that opened the popup. This marker makes PenUp treat
    // that release as no choice, so the popup stays open.
    list.highlighted = kJustOpened;
    ListBoxDrawPopup(InvokingCtrl);
}

void Scroll(int step)
{
    ListRecord& list = ListOf(Box());
    // As with kJustOpened, the release after an arrow touch must not choose an item.
    list.highlighted = kArrowTouched;
    const int first = list.first + step;
    if (first >= 0 && first <= list.count - list.rows_shown) {
        list.first = first;
        ListBoxArrowRepeat = true;
    }
    ListBoxDrawPopup(InvokingCtrl);
}

void PenDown()
{
    ListBoxArrowRepeat = false;
    GuiControl& c = Box();
    ListRecord& list = ListOf(c);
    const int r = ListBoxRowH(c);
    const bool inside = list.x1 <= TouchX && TouchX <= list.x2 && list.y1 <= TouchY && TouchY <= list.y2;
    // A touch outside closes the popup and keeps the old value.
    if (!inside)
        return ListBoxClose(InvokingCtrl);
    if (list.arrows && TouchY < list.y1 + r)
        return Scroll(-1);
    if (list.arrows && TouchY >= list.y2 - r)
        return Scroll(+1);
    // The bottom edge counts as inside, so the row needs the clamp: with 3 rows of 20 from 100 to
    // 160, a touch at 160 gives 60 / 20 = 3, which becomes row 2.
    const int row = std::clamp((TouchY - FirstRowTop(c)) / r, 0, list.rows_shown - 1);
    const int item = list.first + row;
    if (item >= list.count)
        return ListBoxClose(InvokingCtrl);
    list.highlighted = static_cast<int16_t>(item);
    ListBoxDrawPopup(InvokingCtrl);
}

// The value changes only here, on release, and only if the last pen-down was on an item. After the
// opening touch or an arrow touch the marker is cleared and the popup is drawn again.
void PenUp()
{
    ListBoxArrowRepeat = false;
    GuiControl& c = Box();
    ListRecord& list = ListOf(c);
    if (list.highlighted < 0) {
        list.highlighted = kNoItem;
        return ListBoxDrawPopup(InvokingCtrl);
    }
    c.value = list.highlighted;
    ListBoxClose(InvokingCtrl);
}

} // namespace

void DrawListBoxPopup(SurfaceOp op)
{
    // InvokingCtrl is shared with the keypads, so the type has to be checked too before the
    // control is treated as a list.
    if (!InvokingCtrl || Box().type != ControlType::ListBox)
        return;
    CursorHide();
    switch (op) {
    case SurfaceOp::Open: return Open();
    case SurfaceOp::Redraw: return ListBoxDrawPopup(InvokingCtrl);
    case SurfaceOp::PenDown: return PenDown();
    case SurfaceOp::PenUp: return PenUp();
    case SurfaceOp::Cancel: return ListBoxClose(InvokingCtrl);
    }
}

} // namespace fw
