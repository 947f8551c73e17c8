// The forms of GUI that make, remove, change and page the controls, and set the pen interrupts.
#include "firmware/graphics/display.h"
#include "firmware/graphics/gui/controls.h"
#include "firmware/graphics/gui/keypads.h"
#include "firmware/graphics/gui/touch_processing.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/graphics/text/text.h"
#include "firmware/interpreter/array_arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/variables.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace fw {
namespace {

constexpr int kMostCreateArguments = 20; // 40 items with the commas
constexpr int kMostListItems = 75;
constexpr int kPages = 32;
constexpr int kMinimumSize = 4;
constexpr int kMostRows = 100;

// These take a string between the reference and x. FORMATBOX and LISTBOX have an argument there
// too, but GetCtrlParams reads each of those in its own way.
bool HasText(ControlType type)
{
    switch (type) {
    case ControlType::Button:
    case ControlType::Switch:
    case ControlType::Radio:
    case ControlType::CheckBox:
    case ControlType::Led:
    case ControlType::Frame:
    case ControlType::Caption: return true;
    default: return false;
    }
}

bool HasBackground(ControlType type)
{
    switch (type) {
    case ControlType::Button:
    case ControlType::Switch:
    case ControlType::SpinBox:
    case ControlType::NumberBox:
    case ControlType::TextBox:
    case ControlType::FormatBox:
    case ControlType::DisplayBox:
    case ControlType::ListBox:
    case ControlType::Slider:
    case ControlType::Caption:
    case ControlType::Gauge:
    case ControlType::BarGauge: return true;
    default: return false;
    }
}

bool MayBeTransparent(ControlType type)
{
    return type == ControlType::Caption || type == ControlType::Gauge || type == ControlType::BarGauge;
}

// Reads the arguments one after another, each optional one with its default.
class ArgumentReader {
public:
    ArgumentReader(const Arguments& args, int first) : args_(args), next_(first) {}

    // Looks at the next argument without consuming it, so it has to be asked before the read it
    // concerns.
    bool Present() const { return next_ < args_.size() && args_.Has(next_); }
    // An argument left empty and one beyond the end of the list both give the default, and in
    // either case the position moves on. The range applies to written values only.
    int Int(int64_t minimum, int64_t maximum, int absent)
    {
        const int n = next_++;
        return n < args_.size() && args_.Has(n) ? static_cast<int>(args_.Int(n, minimum, maximum)) : absent;
    }
    double Number(double absent)
    {
        const int n = next_++;
        return n < args_.size() && args_.Has(n) ? args_.Number(n) : absent;
    }
    Text Raw() { return args_[next_++]; }
    void Skip() { ++next_; }
    int Next() const { return next_; }
    bool Exhausted() const { return next_ >= args_.size(); }

private:
    const Arguments& args_;
    int next_;
};

// The format of a FORMATBOX: a built-in keyword, or a string of its own.
const char* ReadFormat(Text argument, char* own)
{
    std::string_view word = TextView(argument);
    // Anything that does not start with a quote is first tried as a keyword, in upper or lower
    // case. If that finds nothing, the argument is evaluated as a string expression.
    if (!word.empty() && word[0] != '"') {
        char upper[16] = {};
        if (word.size() < sizeof upper) {
            std::transform(word.begin(), word.end(), upper, [](char c) { return std::toupper(c); });
            const std::string_view format = BuiltInFormat(upper);
            if (!format.empty())
                return format.data();
        }
    }
    const std::string_view text = StringView(getstring(argument));
    if (text.empty())
        error("Format");
    CopyText(own, text);
    return own;
}

// Packs the three parts into one byte: horizontal 1, vertical 2 and orientation 1 give 1 + 8 + 16
// = 25. Horizontal and vertical must stay below 4 or they run into the next part.
uint8_t JustificationCode(Text argument)
{
    const Justification j = EvaluateJustification(argument);
    return static_cast<uint8_t>(static_cast<int>(j.horizontal) + 4 * static_cast<int>(j.vertical) +
                                16 * static_cast<int>(j.orientation));
}

// The arguments alternate: four colours with a limit between each two. A limit left out is max, so
// without limits BandsOf finds a single band as long as min and max differ. An absent first colour
// stays -1, which the drawing code replaces with c.fc.
void ReadGaugeBands(ArgumentReader& in, GaugeRecord& g, double max)
{
    g.colours[0] = -1;
    g.colours[1] = g.colours[2] = g.colours[3] = gui_fcolour;
    g.limits[0] = g.limits[1] = g.limits[2] = max;
    for (int band = 0; band < 4; ++band) {
        g.colours[band] = in.Int(0, kWhite, g.colours[band]);
        if (band < 3)
            g.limits[band] = in.Number(g.limits[band]);
    }
    g.text_length = 32;
    g.angle = kNoAngle;
}

// GUI type #ref, [text,] x, y [, ...]: everything is read before anything is taken, so that an error leaks nothing.
int GetCtrlParams(ControlType type, Text text)
{
    CheckControlTable();
    const Arguments args(text, kMostCreateArguments);
    // Arguments and commas are counted together: three arguments make 5 items, so an even count is
    // refused.
    if (args.items() % 2 == 0)
        error("Argument count");
    const int ref = GetControlRef(args[0]);
    if (IsUsed(ref))
        error("GUI reference number #% is in use", ref);
    if (args.size() < 3)
        error("Argument count");

    // The control is built in a local copy and reaches the table only at the end, so a refused
    // argument leaves the slot unused.
    GuiControl c{};
    c.type = type;
    c.fc = type == ControlType::Caption ? gui_fcolour : last_gui_fcolour;
    c.bc = type == ControlType::Caption ? gui_bcolour : last_gui_bcolour;
    c.inc = last_inc;
    c.min = last_min;
    c.max = last_max;
    c.font = static_cast<uint8_t>(gui_font);

    char caption[kControlTextSize] = {};
    char own_format[kControlTextSize] = {};
    const char* format = nullptr;
    ListRecord list{};
    GaugeRecord gauge{};

    ArgumentReader in(args, 1);
    if (HasText(type)) {
        CopyText(caption, StringView(getstring(in.Raw())));
    } else if (type == ControlType::FormatBox) {
        format = ReadFormat(in.Raw(), own_format);
    } else if (type == ControlType::ListBox) {
        const Text name = in.Raw();
        const StringArray items = parsestringarray(name, {.argument = 1, .rank = 1});
        // The record below keeps a pointer to the program's array, not a copy of the strings, so
        // the array has to outlast this statement.
        RequireGlobal(items.bytes);
        list = {.items = items.bytes, .element_size = items.stride, .count = items.count};
    }
    // x and y must be written, so the default of 0 passed for each is never used.
    if (!in.Present())
        error("Argument count");
    const int x = in.Int(0, HRes, 0);
    if (!in.Present())
        error("Argument count");
    const int y = in.Int(0, VRes, 0);
    c.x1 = static_cast<int16_t>(x);
    c.y1 = static_cast<int16_t>(y);

    int width = 0;
    // A CAPTION has no size: the place of the width holds its justification, which is kept in x2.
    // When it is absent the position still has to move on, and x2 stays 0.
    if (type == ControlType::Caption) {
        if (in.Present())
            c.x2 = JustificationCode(in.Raw());
        else
            in.Skip();
    } else {
        width = in.Int(kMinimumSize, HRes, last_x2);
        last_x2 = width;
    }
    const int caption_width = gui_font_width * (static_cast<int>(std::strlen(caption)) + 1);
    switch (type) {
    // The box is a square at x, y, and x2 takes in the caption as well. With x = 10, y = 20, a
    // width of 30, the caption "On" and a font width of 8, y2 is 50 and x2 is 10 + 30 + 24 = 64.
    // inc keeps the size of the box.
    case ControlType::CheckBox:
        c.y2 = static_cast<int16_t>(y + width);
        c.inc = static_cast<float>(width);
        c.x2 = static_cast<int16_t>(x + width + caption_width);
        break;
    // Here x and y are the centre and the width is a radius, which max keeps. A radius of 10 at
    // 100, 50 gives a left edge of 90 and a height from 40 to 60.
    case ControlType::Radio:
    case ControlType::Led:
        c.max = static_cast<float>(width);
        c.x1 = static_cast<int16_t>(x - width);
        c.y1 = static_cast<int16_t>(y - width);
        c.y2 = static_cast<int16_t>(y + width);
        c.x2 = static_cast<int16_t>(x + width + caption_width);
        break;
    // No height is read: x1 and y1 stay the centre and x2 is the radius.
    case ControlType::Gauge: c.x2 = static_cast<int16_t>(width); break;
    case ControlType::Caption: break;
    // A bar gauge stores its width and height as they are, which DrawBarGauge relies on; the other
    // types here store the opposite corner.
    default: {
        const int height = in.Int(kMinimumSize, VRes, last_y2);
        last_y2 = height;
        const bool is_bar = type == ControlType::BarGauge;
        c.x2 = static_cast<int16_t>(is_bar ? width : x + width);
        c.y2 = static_cast<int16_t>(is_bar ? height : y + height);
        break;
    }
    }
    // Colours that are written become the defaults of the next control, a CAPTION's too.
    if (type != ControlType::Area) {
        const bool given = in.Present();
        c.fc = in.Int(0, kWhite, c.fc);
        if (given)
            last_gui_fcolour = c.fc;
    }
    if (HasBackground(type)) {
        const bool given = in.Present();
        c.bc = in.Int(MayBeTransparent(type) ? kNoColour : 0, kWhite, c.bc);
        if (given)
            last_gui_bcolour = c.bc;
    }

    switch (type) {
    case ControlType::SpinBox:
        c.inc = last_inc = static_cast<float>(in.Number(c.inc));
        c.min = last_min = static_cast<float>(in.Number(c.min));
        if (in.Next() < args.size()) { // a max that is written is evaluated, even when it is empty
            c.max = last_max = static_cast<float>(args.Number(in.Next()));
            in.Skip();
        }
        break;
    case ControlType::ListBox: list.rows_wanted = in.Int(1, kMostRows, 0); break;
    // A SLIDER falls back to fixed values and leaves the last_ defaults alone, unlike SPINBOX and
    // the gauges.
    case ControlType::Slider:
        c.min = static_cast<float>(in.Number(0));
        c.max = static_cast<float>(in.Number(100));
        c.inc = static_cast<float>(in.Number(0));
        break;
    case ControlType::Gauge:
    case ControlType::BarGauge:
        c.min = last_min = static_cast<float>(in.Number(c.min));
        c.max = last_max = static_cast<float>(in.Number(c.max));
        if (type == ControlType::Gauge) {
            c.inc = last_inc = static_cast<float>(in.Number(c.inc));
            // A units argument that is there but empty clears the units, while a list that ends
            // before it keeps the last ones. Longer units are cut to kMaxUnits characters.
            if (in.Next() < args.size()) {
                const Text units = in.Raw();
                const std::string_view given = *units ? StringView(getstring(units)) : std::string_view{};
                CopyText(last_units, given.substr(0, kMaxUnits));
            }
            CopyText(gauge.units, last_units);
        }
        // Has to follow the reading of max, which is the default for the limits.
        ReadGaugeBands(in, gauge, c.max);
        break;
    default: break;
    }
    if (!in.Exhausted())
        error("Argument count");

    // Nothing below can fail but the memory, and a failure takes back what was had.
    const bool owns_format = type == ControlType::FormatBox && format == own_format;
    c.text = static_cast<char*>(GetMemoryNull(kControlTextSize));
    char* format_copy = owns_format ? static_cast<char*>(GetMemoryNull(kControlTextSize)) : nullptr;
    if (!c.text || (owns_format && !format_copy)) {
        FreeMemory(c.text);
        FreeMemory(format_copy);
        OutOfMemory(kControlTextSize);
    }
    if (owns_format) {
        CopyText(format_copy, own_format);
        format = format_copy;
    }
    c.format = format;
    if (type == ControlType::ListBox)
        ListOf(c) = list;
    else if (type == ControlType::Gauge || type == ControlType::BarGauge)
        GaugeOf(c) = gauge;
    else
        CopyText(c.text, type == ControlType::NumberBox ? "0" : caption);
    // This differs from the state, so the first DrawGauge paints the whole ring.
    if (type == ControlType::Gauge)
        c.y2 = -1;

    const bool starts_at_min =
        type == ControlType::Gauge || type == ControlType::BarGauge || type == ControlType::Slider;
    // Gauges and sliders start at min, a list without items gets -1, and the rest start at 0.
    c.value = starts_at_min ? c.min : type == ControlType::ListBox && list.count == 0 ? -1 : 0;
    c.page = static_cast<uint8_t>(SetupPage);
    c.caption_colour = gui_fcolour;
    Ctrl[ref] = c;
    SetCtrlState(ref, 0, false);
    return ref;
}

template <ControlType kType>
void Create(Text text)
{
    const int ref = GetCtrlParams(kType, text);
    GuiControl& c = Ctrl[ref];
    switch (kType) {
    case ControlType::Led: c.inc = 0; break;
    case ControlType::SpinBox: {
        // Zero is moved into the range: 5 to 10 starts at 5, and -10 to -5 starts at -5. The
        // std::max keeps the upper bound from falling below min, which std::clamp does not allow.
        c.value = std::clamp(0.0f, c.min, std::max(c.min, c.max));
        FloatToStr(c.text, c.value, 0, kGeneralForm, ' ');
        UpdateControl(ref);
        break;
    }
    case ControlType::ListBox:
    case ControlType::Slider: UpdateControl(ref); break;
    default: break;
    }
}

// "#1, #2, 5": at most 38 references.
template <typename Action>
void ForEachListed(Text text, Action action)
{
    const Arguments args(text, (kMostListItems + 1) / 2);
    // Each reference is acted on before the next is looked up, so an error in the third leaves the
    // first two already changed.
    for (int n = 0; n < args.size(); ++n)
        action(GetControlRef(args[n]));
}

// ALL: the used controls on shown pages.
template <typename Action>
void ForAllShown(Action action)
{
    // Slot 0 is left out, since 0 stands for no control, as it does in InvokingCtrl.
    for (int ref = 1; ref < ControlCount(); ++ref)
        if (IsUsed(ref) && PageIsShown(Ctrl[ref]))
            action(ref);
}

// Serves both NUMBERBOX CANCEL and TEXTBOX CANCEL; DrawKeyboard returns at once if neither kind of
// box is being edited.
void CancelKeypad(Text)
{
    DrawKeyboard(SurfaceOp::Cancel);
}
void CancelFormat(Text)
{
    DrawFmtBox(SurfaceOp::Cancel);
}
void CancelList(Text)
{
    DrawListBoxPopup(SurfaceOp::Cancel);
}

// DELETE ALL | #n, ...
void Delete(Text text)
{
    CheckControlTable();
    if (checkstring(text, "ALL")) {
        // Unlike ForAllShown, this also reaches controls on pages that are not shown.
        for (int ref = 1; ref < ControlCount(); ++ref)
            if (IsUsed(ref))
                DeleteControl(ref);
        return;
    }
    ForEachListed(text, [](int ref) {
        ExistingControl(ref);
        DeleteControl(ref);
    });
}

template <int kBits>
void SetState(Text text)
{
    CheckControlTable();
    if (checkstring(text, "ALL"))
        return ForAllShown([](int ref) { SetCtrlState(ref, kBits, false); });
    ForEachListed(text, [](int ref) { SetCtrlState(ref, kBits, true); });
}

template <int kBits>
void ClearState(Text text)
{
    CheckControlTable();
    // The bits are taken off here, and SetCtrlState is then called with none to add. An unused
    // reference is not modified here but is still passed on with the report flag.
    const auto clear = [](int ref, bool report) {
        if (IsUsed(ref))
            Ctrl[ref].state &= ~kBits;
        SetCtrlState(ref, 0, report);
    };
    if (checkstring(text, "ALL"))
        return ForAllShown([&](int ref) { clear(ref, false); });
    ForEachListed(text, [&](int ref) { clear(ref, true); });
}

void Redraw(Text text)
{
    CheckControlTable();
    const auto redraw = [](int ref) {
        // A gauge with the same state and colours would repaint only the segments its value has
        // passed, so y2 is made to differ and the whole ring is drawn.
        if (Ctrl[ref].type == ControlType::Gauge)
            Ctrl[ref].y2 = -1;
        UpdateControl(ref);
    };
    if (checkstring(text, "ALL")) {
        ClearScreen(gui_bcolour);
        return ForAllShown(redraw);
    }
    ForEachListed(text, redraw);
}

template <bool kForeground>
void Recolour(Text text)
{
    CheckControlTable();
    // The colour takes one of the 38 places, which leaves 37 for references.
    const Arguments args(text, (kMostListItems + 1) / 2);
    if (args.size() < 2)
        error("Argument count");
    const int colour = static_cast<int>(args.Int(0, 0, kWhite));
    for (int n = 1; n < args.size(); ++n) {
        const int ref = GetControlRef(args[n]);
        GuiControl& c = ExistingControl(ref);
        (kForeground ? c.fc : c.bc) = colour;
        UpdateControl(ref);
    }
}

// INTERRUPT down [, up] | INTERRUPT 0
void Interrupt(Text text)
{
    CheckControlTable();
    const Arguments args(text, 2);
    const Text first = args[0];
    // A 0 followed by another digit counts as a target, so 0100 sets an interrupt while a lone 0
    // turns both off.
    if (first[0] == '0' && !std::isdigit(first[1])) {
        GuiIntDownVector = GuiIntUpVector = nullptr;
    } else {
        GuiIntDownVector = GetIntAddress(first);
        GuiIntUpVector = args.size() > 1 && args.Has(1) ? GetIntAddress(args[1]) : nullptr;
        IntSignal();
    }
    // Pen events noted before this statement are dropped, so they do not reach the new handlers.
    gui_int_down = false;
    gui_int_up = false;
}

// SETUP page
void Setup(Text text)
{
    CheckControlTable();
    // Pages are written from 1 but kept from 0: SETUP 3 stores 2, which matches bit 2 of
    // CurrentPages.
    SetupPage = static_cast<int>(getint(text, 1, kPages)) - 1;
}

// PAGE n [, n ...]: shows exactly these pages.
void cmd_GUIpage(Text text)
{
    CheckControlTable();
    const Arguments args(text, kPages);
    if (args.items() % 2 == 0)
        error("Argument count");
    // One bit stands for each page: PAGE 1, #3 gives 1 + 4 = 5. The # is optional, and 32 pages
    // exactly fill the word.
    uint32_t pages = 0;
    for (int n = 0; n < args.size(); ++n) {
        Text page = SkipSpaces(args[n]);
        if (*page == '#')
            ++page;
        pages |= 1u << (getint(page, 1, kPages) - 1);
    }
    const uint32_t before = CurrentPages;
    CurrentPages = pages;
    // Controls that leave the screen are all removed before any new one is drawn, because the two
    // may overlap and a later removal would cut into the new one. Controls shown both before and
    // after are not redrawn.
    for (int ref = 1; ref < ControlCount(); ++ref) {
        GuiControl& c = Ctrl[ref];
        if (c.type == ControlType::Free || (c.state & kHidden))
            continue;
        const bool was = before >> c.page & 1, is = pages >> c.page & 1;
        if (was && !is) {
            ReleaseIfCurrent(ref);
            // The control is marked hidden only while DrawControl removes it. Without the reset
            // below it would stay hidden when its page is shown again.
            c.state |= kHidden;
            DrawControl(ref);
            c.state &= ~kHidden;
        }
    }
    for (int ref = 1; ref < ControlCount(); ++ref) {
        const GuiControl& c = Ctrl[ref];
        if (c.type != ControlType::Free && !(c.state & kHidden) && !(before >> c.page & 1) && (pages >> c.page & 1))
            DrawControl(ref);
    }
}

// The CANCEL forms stand above the plain ones, so a search from the top meets "NUMBERBOX CANCEL"
// before "NUMBERBOX". ENABLE also lifts kCovered, and RESTORE does the work of ENABLE and SHOW
// together.
constexpr Subcommand kForms[] = {
    {"PAGE", cmd_GUIpage},
    {"NUMBERBOX CANCEL", CancelKeypad},
    {"TEXTBOX CANCEL", CancelKeypad},
    {"FORMATBOX CANCEL", CancelFormat},
    {"LISTBOX CANCEL", CancelList},
    {"BUTTON", Create<ControlType::Button>},
    {"SWITCH", Create<ControlType::Switch>},
    {"CHECKBOX", Create<ControlType::CheckBox>},
    {"RADIO", Create<ControlType::Radio>},
    {"LED", Create<ControlType::Led>},
    {"FRAME", Create<ControlType::Frame>},
    {"NUMBERBOX", Create<ControlType::NumberBox>},
    {"TEXTBOX", Create<ControlType::TextBox>},
    {"FORMATBOX", Create<ControlType::FormatBox>},
    {"SPINBOX", Create<ControlType::SpinBox>},
    {"DISPLAYBOX", Create<ControlType::DisplayBox>},
    {"LISTBOX", Create<ControlType::ListBox>},
    {"CAPTION", Create<ControlType::Caption>},
    {"GAUGE", Create<ControlType::Gauge>},
    {"BARGAUGE", Create<ControlType::BarGauge>},
    {"AREA", Create<ControlType::Area>},
    {"SLIDER", Create<ControlType::Slider>},
    {"DELETE", Delete},
    {"DISABLE", SetState<kDisabled>},
    {"HIDE", SetState<kHidden>},
    {"ENABLE", ClearState<kDisabled | kCovered>},
    {"SHOW", ClearState<kHidden>},
    {"RESTORE", ClearState<kDisabled | kCovered | kHidden>},
    {"REDRAW", Redraw},
    {"FCOLOUR", Recolour<true>},
    {"FCOLOR", Recolour<true>},
    {"BCOLOUR", Recolour<false>},
    {"BCOLOR", Recolour<false>},
    {"INTERRUPT", Interrupt},
    {"SETUP", Setup},
};

} // namespace

bool RunGuiControlForm(const uint8_t* text)
{
    return TrySubcommand(text, kForms);
}

} // namespace fw
