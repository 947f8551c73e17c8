// The gadgets. Each type here is only a number, so a feature names its gadgets as constants, each with its window
// and a number of its own there,
//
//     constexpr ui::Window kWindow{ui::HostWindowId::SerialTerminal};
//     constexpr ui::Button kSend{kWindow, 47};
//
// makes them with Create (see layout.h) and uses them from anywhere. A gadget that does not exist ignores every
// change and reads as empty. In a caption "&" marks the access key and "&&" shows one; a Label shows its text as is.
#pragma once

#include "host/toolkit/layout.h"
#include "host/toolkit/painter.h"

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

enum class Cursor { Arrow, Hand, Cross, LeftRight, UpDown };

// A gadget number that the toolkit gave out at run time, or that stands for a gadget already named.
struct GadgetNumber {
    HostGadgetId id;
};

struct Gadget {
    // Gadget `local` (0 to kGadgetsPerWindow - 1) of the window's block; the window is a HostWindowId or a Window.
    constexpr Gadget(HostWindowId window, int local) : id(NumberInBlock(window, local)) {}
    template <class Owner>
    requires std::same_as<decltype(Owner::id), HostWindowId>
    constexpr Gadget(Owner window, int local) : Gadget(window.id, local) {}
    explicit constexpr Gadget(GadgetNumber number) : id(number.id) {}

    HostGadgetId id;

    bool Exists() const;
    HostWindowId OwnerWindow() const;

    // The caption, the contents or the chosen entry.
    std::string Text() const;
    void SetText(std::string_view text) const;

    void Show(bool shown = true) const;
    bool IsShown() const; // whatever its window does
    void Enable(bool enabled = true) const;
    bool IsEnabled() const;
    void Focus() const;
    bool HasFocus() const;

    void SetTip(std::string_view text) const;
    void SetFont(const Font& font) const;
    void SetColours(Colour text, Colour background = kTransparent) const; // kTransparent: the usual colour
    void SetCursor(Cursor cursor) const;

    // Inside the window's content area or the container. Place is for the gadgets of a Fixed arrangement.
    Rect Bounds() const;
    Rect ScreenBounds() const;
    void Place(Rect bounds) const;
    void SetSize(Size size) const; // for a gadget in a row or a column
    Size NaturalSize() const;

    // These may come before Create.
    void On(EventType type, Handler handler) const { OnGadgetEvent(id, type, std::move(handler)); }
    void OnClick(Handler handler) const { On(EventType::Click, std::move(handler)); }
    void OnChange(Handler handler) const { On(EventType::Change, std::move(handler)); }
    void OnMouse(const Handler& handler) const;

private:
    static constexpr HostGadgetId NumberInBlock(HostWindowId window, int local)
    {
        if (window == HostWindowId::None || local < 0 || local >= kGadgetsPerWindow)
            throw "a gadget's number lies inside its window's block"; // in a constant, stops the build
        return (int(window) + 1) * kGadgetsPerWindow + local;
    }
};

// The gadget `index` numbers further on, for runs of like gadgets.
template <std::derived_from<Gadget> Type>
constexpr Type operator+(Type first, int index)
{
    first.id += index;
    return first;
}

// A later text that is too long ends in an ellipsis and shows whole as a tooltip.
struct Label : Gadget {
    using Gadget::Gadget;

    Item Create(std::string_view text = {}, Align align = Align::Left) const;
    Item CreateWrapping(std::string_view text, int lines) const;
};

struct Button : Gadget {
    using Gadget::Gadget;

    Item Create(std::string_view caption) const;
    Item CreateDefault(std::string_view caption) const; // looks like the one that Return presses
    bool IsHeld() const;
};

struct CheckBox : Gadget {
    using Gadget::Gadget;

    Item Create(std::string_view caption, bool ticked = false) const;
    // Starts as the flag is, keeps it up to date, and then calls `changed`.
    Item CreateFor(std::string_view caption, bool& flag, Handler changed = {}) const;
    // Those that share a container or a Group exclude one another.
    Item CreateOption(std::string_view caption, bool chosen = false) const;
    bool IsTicked() const;
    void SetTicked(bool ticked) const;
};

enum class FieldStyle { Plain, ReadOnly, Digits, Password };

struct TextField : Gadget {
    using Gadget::Gadget;

    Item Create(std::string_view text = {}, FieldStyle style = FieldStyle::Plain) const;
    void SetPlaceholder(std::string_view text) const;
    void SelectAll() const;
    void CopySelection() const;
};

struct Combo : Gadget {
    using Gadget::Gadget;

    Item Create(const std::vector<std::string>& entries = {}, int selected = 0) const;
    Item CreateEditable(const std::vector<std::string>& entries = {}, std::string_view text = {}) const;
    std::vector<std::string> Entries() const;
    void SetEntries(const std::vector<std::string>& entries) const; // keeps the text where it can
    int Selected() const;                                           // -1: none
    void Select(int index) const;
    void SelectAll() const; // the text of an editable one
};

struct ListColumn {
    std::string title;
    int width;
};

using ListRow = std::vector<std::string>;

struct List : Gadget {
    using Gadget::Gadget;

    Item Create(const std::vector<ListColumn>& columns = {}) const; // without columns: a plain list, no header
    // Touches only the cells that differ, and keeps the selection and the scroll position.
    void SetRows(const std::vector<ListRow>& rows) const;
    void AddRow(const ListRow& row) const;
    void RemoveRow(int row) const;
    void Clear() const { SetRows({}); }
    int RowCount() const;
    std::vector<ListRow> Rows() const;
    std::string Cell(int row, int column) const;
    void SetCell(int row, int column, std::string_view text) const;
    void SetRowColours(int row, Colour text, Colour background = kTransparent) const;
    int Selected() const; // -1: none
    void Select(int row) const;
    void ScrollTo(int row) const;
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width) const;
};

// Several lines of text, separated by LF.
struct TextEditor : Gadget {
    using Gadget::Gadget;

    Item Create(std::string_view text = {}) const;
    Item CreateReadOnly(std::string_view text = {}) const;
    void SetWordWrap(bool wrap) const;
    bool HasSelection() const;
    std::string SelectedText() const;
    bool IsBeingDragged() const; // the user is making a selection with the mouse
};

// Characters of a row in colours of their own; kTransparent keeps the usual colour. Positions count UTF-16 units.
struct TextRun {
    int start = 0;
    int length = 0;
    Colour text = kTransparent;
    Colour background = kTransparent;

    bool operator==(const TextRun&) const = default;
};

// Read-only rows that follow the newest one. Changes cost little, since the view catches up when the windows repaint.
// The oldest rows beyond the limit go, but not while some text is selected.
struct Log : TextEditor {
    using TextEditor::TextEditor;

    Item Create(int row_limit) const;
    void Append(std::string_view row) const;
    void Clear() const { SetText({}); }
    int RowCount() const;
    std::string Row(int index) const;
    void SetRow(int index, std::string_view row) const; // in the usual colours
    void SetRow(int index, std::string_view row, std::vector<TextRun> runs) const;
    std::vector<TextRun> RowRuns(int index) const;

    // The view keeps rows `first` to `last` in sight instead of following the newest row, the last where they don't
    // fit, until Clear or KeepInView(-1, -1).
    void KeepInView(int first, int last) const;
    int FirstShownRow() const; // as the view stands once it has caught up
};

// `paint` is called whenever the canvas must be shown; it draws the whole of it from the model and changes no window.
struct Canvas : Gadget {
    using Gadget::Gadget;

    Item Create(PaintFunction paint, Size natural_size = {}) const;
    void Redraw() const; // soon, and once for any number of calls
};

// A copy of some pixels, stretched to `size` as sharp blocks.
struct Image : Gadget {
    using Gadget::Gadget;

    Item Create() const;
    void SetPixels(PixelView picture, Size size) const;
};

// A slider, a spin box or a scroll bar.
struct RangeGadget : Gadget {
    using Gadget::Gadget;

    int Value() const;
    void SetValue(int value) const;
    void SetRange(int minimum, int maximum) const;
    int Maximum() const;
};

struct Slider : RangeGadget {
    using RangeGadget::RangeGadget;

    Item Create(int minimum, int maximum, int value, Orientation orientation = Orientation::Horizontal) const;
};

struct SpinBox : RangeGadget {
    using RangeGadget::RangeGadget;

    Item Create(int minimum, int maximum, int value) const;
};

// A spin box for the number boxes of the device windows, which also take "&H1F", "0x1F", "$1F" and "&B101". What is
// typed counts at Return or when the box loses the focus; a number outside the range is not taken.
struct NumberBox : RangeGadget {
    using RangeGadget::RangeGadget;

    Item Create(int minimum, int maximum, int value) const;
};

struct ScrollBar : RangeGadget {
    using RangeGadget::RangeGadget;

    Item Create(Orientation orientation) const;
    void SetExtent(int length, int page) const; // the value then runs from 0 to length - page
};

struct Container : Gadget {
    using Gadget::Gadget;

    Item Create(Item content) const;
    Item CreateFrame(std::string_view title, Item content) const;
};

struct Splitter : Gadget {
    using Gadget::Gadget;

    Item Create(Orientation orientation, Item first, Item second) const;
    int Position() const;
    void SetPosition(int position) const;
};

struct Tabs : Gadget {
    using Gadget::Gadget;

    Item Create(std::vector<FormRow> pages) const;
    int Selected() const;
    void Select(int page) const;
};

// The browser engine is loaded when the first page is shown. Where it cannot run, plain HTML is shown without it.
struct WebView : Gadget {
    using Gadget::Gadget;

    // `navigate` is asked about each link or form that the user follows; false keeps the view where it is.
    Item Create(std::function<bool(const std::string& url)> navigate) const;
    void SetHtml(std::string_view html, std::string_view base_url) const;
    void Open(std::string_view url) const;
};

} // namespace ui
