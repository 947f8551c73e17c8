// The Code Appearance window, which edits a copy of the appearance until OK or Apply, and Options > Font.
#include "host/editor/editor_options.h"
#include "host/editor/editor_text.h"
#include "host/editor/markers.h"
#include "host/editor/styling.h"
#include "host/editor/text/lexer.h"
#include "host/interpreter/frontend.h"
#include "host/toolkit/dialogs.h"
#include "host/toolkit/feature.h"

namespace host {
namespace {

// Control numbers must be unique within the window, since each message finds its control by window
// and number.
constexpr ui::Window kWindow{ui::HostWindowId::CodeAppearance};
constexpr ui::List kKindList{kWindow, 378};
constexpr ui::Label kKindName{kWindow, 379};
constexpr ui::Button kTextColour{kWindow, 380};
constexpr ui::Canvas kTextSwatch{kWindow, 381};
constexpr ui::Button kBackColour{kWindow, 382};
constexpr ui::Canvas kBackSwatch{kWindow, 383};
constexpr ui::CheckBox kBold{kWindow, 384};
constexpr ui::CheckBox kItalic{kWindow, 385};
constexpr ui::Label kCapitalsLabel{kWindow, 386};
constexpr ui::Combo kCapitals{kWindow, 387};
constexpr ui::Label kFontName{kWindow, 388};
constexpr ui::Button kChooseFont{kWindow, 389};
constexpr ui::Button kUseCodeFont{kWindow, 390};
constexpr ui::Button kCodeFont{kWindow, 391};
constexpr ui::Button kLightTheme{kWindow, 392};
constexpr ui::Button kDarkTheme{kWindow, 393};
constexpr ui::CheckBox kHoverValues{kWindow, 394};
constexpr ui::SpinBox kHoverDelay{kWindow, 395};
constexpr ui::CodeEditor kPreview{kWindow, 396};
constexpr ui::Button kDefaults{kWindow, 397};
constexpr ui::Button kOk{kWindow, 398};
constexpr ui::Button kCancel{kWindow, 399};
constexpr ui::Button kApply{kWindow, 400};

// The kinds of word come first.
constexpr AppearanceKind kListOrder[kAppearanceKindCount] = {
    kNormalText,   kCommands,    kFunctions,  kComments,  kQuotedText,     kNumbers,      kOperators, kLabels,
    kRoutineNames, kLineNumbers, kBackground, kTraceLine, kBreakpointLine, kSelectedText, kHoverTip,  kTodoNotes};

// FillAppearancePreview gives tokens with exactly this text, capitals included, the routine-name
// style, so the name here and in the sample lines must stay the same.
constexpr std::string_view kSampleRoutine = "ShowCount";
// Both marked lines count from 0: 4 is the line that starts with PIN and 7 is the Pause line. A
// line added above either one shifts its mark.
constexpr int kSampleTraceLine = 4;
constexpr int kSampleBreakpointLine = 7;
constexpr std::string_view kSampleLines[] = {
    "' Blink the LED and count\n",
    "SETPIN GP25, DOUT\n",
    "count% = 0\n",
    "Do\n",
    "  PIN(GP25) = 1 - PIN(GP25)\n",
    "  Inc count%\n",
    "  ShowCount count%\n",
    "  Pause 500\n",
    "Loop Until count% >= 10\n",
    "Done:\n",
    "End\n",
    "\n",
    "Sub ShowCount n%\n",
    "  Print \"Blinks: \"; n%; \"  \"; Time$\n",
    "End Sub",
};

// The controls and the preview work on this copy. ShowCodeAppearanceDialog refills it at each
// showing, which is why Cancel has nothing to undo.
CodeAppearance g_CodeAppearanceEdit;
// An index into kListOrder, not an AppearanceKind. It outlives the hiding of the window, so the
// next showing comes back to the same kind.
int g_selected_row = 0;

// Turns a row into a kind. This holds only while CreateKindList adds its rows in the order of
// kListOrder and g_selected_row stays within 0 to kAppearanceKindCount - 1.
AppearanceKind SelectedKind()
{
    return kListOrder[g_selected_row];
}

// Gives a reference into the working copy, so that handlers can assign through it. Ask again after
// the selection changes, as a kept reference would still point at the earlier kind.
KindStyle& SelectedStyle()
{
    return g_CodeAppearanceEdit[SelectedKind()];
}

// Runs once, after the window exists. The preview gets its styles from here instead of asking for
// them, so the text and one style byte for each of its bytes are built side by side.
void FillAppearancePreview()
{
    std::string text;
    std::string styles;
    // Each line is lexed on its own, line end included. The tokens have to cover every byte of it,
    // or all styles after the gap would land too early in the text.
    for (const std::string_view line : kSampleLines) {
        text += line;
        LineLexer lexer(line);
        while (const Token token = lexer.Next())
            styles.append(token.text.size(), char(token.text == kSampleRoutine ? CodeStyle::RoutineName : token.style));
    }
    // The text goes in before SCI_SETREADONLY below, because Scintilla refuses text changes once a
    // document is read-only.
    kPreview.SendPointer(sci::SCI_SETTEXT, 0, text.c_str());
    // SCI_SETSTYLINGEX writes from the position set here, so this has to come first.
    kPreview.Send(sci::SCI_STARTSTYLING, 0);
    kPreview.SendPointer(sci::SCI_SETSTYLINGEX, styles.size(), styles.data());
    kPreview.Send(sci::SCI_SETREADONLY, true);
    kPreview.Send(sci::SCI_SETHSCROLLBAR, false);
    kPreview.Send(sci::SCI_SETMARGINWIDTHN, kMarkerMargin, 0);
    for (const auto& [marker, line] :
         {std::pair{kRunLineMarker, kSampleTraceLine}, {kBreakpointLineMarker, kSampleBreakpointLine}}) {
        kPreview.Send(sci::SCI_MARKERDEFINE, marker, sci::SC_MARK_BACKGROUND);
        kPreview.Send(sci::SCI_MARKERADD, line, marker);
    }
}

// An empty font name means that the kind follows the code font. The size is the code font's in
// both cases: with a code font "Mono" of 11 points, an empty name gives "the code font (Mono 11)"
// and the name "Serif" gives "Serif 11".
std::string DescribeFont(const KindStyle& style)
{
    const std::string size = " " + std::to_string(g_EditorOptions.font.points);
    return style.font.empty() ? "the code font (" + g_EditorOptions.font.name + size + ")" : style.font + size;
}

// Brings every control for the selected kind, and the preview, into line with the working copy.
// Handlers therefore change only the copy and leave the display to this. Controls that the kind
// has no use for are disabled, not hidden, so the layout stays still.
void ShowAppearanceKind()
{
    const KindInfo& info = GetKindInfo(SelectedKind());
    const KindStyle& style = SelectedStyle();
    kKindName.SetText(info.name);
    kTextColour.Enable(info.uses_foreground);
    kBackColour.Enable(info.uses_background);
    // The swatches hold no colour of their own; their painters look up the selected kind when they
    // run, so a redraw is enough.
    kTextSwatch.Redraw();
    kBackSwatch.Redraw();

    kBold.Enable(info.uses_font);
    kBold.SetTicked(style.bold);
    kItalic.Enable(info.uses_font);
    kItalic.SetTicked(style.italic);
    kCapitalsLabel.Enable(info.uses_letter_case);
    kCapitals.Enable(info.uses_letter_case);
    kCapitals.Select(static_cast<int>(style.letter_case));

    kFontName.SetText(info.uses_font ? DescribeFont(style) : "-");
    kChooseFont.Enable(info.uses_font);
    // Offered only while the kind has a font of its own to give up.
    kUseCodeFont.Enable(info.uses_font && !style.font.empty());
    // Restyles the preview alone from the working copy; the real editor keeps its look until
    // ApplyCodeAppearance.
    ApplyCodeStyles(kPreview, g_CodeAppearanceEdit);
}

// A handler that makes a change and then shows it.
ui::Handler Changing(void (*change)())
{
    // Captures a plain function pointer, so a lambda passed to Changing can't have captures of its
    // own; it reaches its data through the globals and SelectedStyle. The change comes first
    // because ShowAppearanceKind reads its result.
    return [change] {
        change();
        ShowAppearanceKind();
    };
}

// Cancelling the dialog leaves the colour as it was. The value is read with FromBgr and stored
// with Bgr, so the byte order in KindStyle stays the same.
void ChooseColour(uint32_t& colour)
{
    if (const std::optional<ui::Colour> chosen = ui::AskColour(ui::Colour::FromBgr(colour)))
        colour = chosen->Bgr();
}

// Takes only the name from the answer: a size picked in the dialog is dropped, as kinds share the
// code font's size. Picking the code font by name still stores that name, and the kind then counts
// as having its own font.
void ChooseKindFont()
{
    std::string& name = SelectedStyle().font;
    if (const auto chosen = ui::AskFont({name.empty() ? g_EditorOptions.font.name : name, g_EditorOptions.font.points}))
        name = chosen->name;
}

// Unlike the other choices here, this one takes effect at once and is not undone by Cancel, since
// it writes to g_EditorOptions and not to the working copy.
void ChooseCodeFont()
{
    const std::optional<ui::Font> chosen = ui::AskFont(g_EditorOptions.font);
    if (!chosen)
        return;
    g_EditorOptions.font = *chosen;
    ApplyCodeFont();
    // The command can come from the menu before the window was ever created, and then there are no
    // controls to refresh.
    if (kWindow.Exists())
        ShowAppearanceKind();
    SetStatusText("Code font: " + chosen->name + " " + std::to_string(chosen->points));
}

// The hover settings have no working copy: until now their new values live only in the two
// controls. All globals are set before ApplyCodeFont, which takes no arguments and so can't be
// told of later changes. The working copy stays as it is, so editing can go on after Apply.
void ApplyCodeAppearance()
{
    g_CodeAppearance = g_CodeAppearanceEdit;
    g_EditorOptions.hover_values = kHoverValues.IsTicked();
    g_EditorOptions.hover_delay_ms = kHoverDelay.Value();
    ApplyCodeFont();
    SetStatusText("Code appearance applied (kept in Quillon.ini)");
}

// The member pointers say which flag and which colour of the kind to use, so one painter serves
// both the text and the background swatch.
ui::Item CreateSwatch(ui::Canvas swatch, bool KindInfo::*is_used, uint32_t KindStyle::*colour)
{
    // Captures the two member pointers by value, as the painter outlives this call. The kind is
    // looked up at each paint and not captured, so the swatch follows the selection.
    const auto paint = [=](ui::Painter& painter) {
        const bool used = GetKindInfo(SelectedKind()).*is_used;
        painter.Clear(used ? ui::Colour::FromBgr(SelectedStyle().*colour) : ui::WindowColour());
        painter.OutlineRect(painter.Bounds(), used ? ui::Colour{110, 110, 110} : ui::Colour{200, 200, 200});
    };
    return swatch.Create(paint).Width(44).Height(22);
}

// Handlers that edit the selected kind are wrapped in Changing. The code font button is not,
// because ChooseCodeFont does its own refresh, which the menu command needs too.
ui::Item CreateKindControls()
{
    return ui::Column({
        kKindName.Create().WithFont(ui::InterfaceFont(10, ui::kBold)),
        ui::Row(
            {kTextColour.Create("Text Colour...").OnClick(Changing([] { ChooseColour(SelectedStyle().foreground); })),
             CreateSwatch(kTextSwatch, &KindInfo::uses_foreground, &KindStyle::foreground), ui::Space(8),
             kBackColour.Create("Background Colour...").OnClick(Changing([] {
                 ChooseColour(SelectedStyle().background);
             })),
             CreateSwatch(kBackSwatch, &KindInfo::uses_background, &KindStyle::background), ui::Stretch()}),
        ui::Row({kBold.Create("Bold").OnChange(Changing([] { SelectedStyle().bold = kBold.IsTicked(); })),
                 kItalic.Create("Italic").OnChange(Changing([] { SelectedStyle().italic = kItalic.IsTicked(); })),
                 ui::Space(8), kCapitalsLabel.Create("Capitals:"),
                 kCapitals.Create({"As typed", "CAPITALS", "lower case"})
                     .Tip("How these words are shown (the file keeps what you typed)")
                     .OnChange(Changing([] { SelectedStyle().letter_case = LetterCase(kCapitals.Selected()); })),
                 ui::Stretch()}),
        ui::Row({ui::Caption("Font:"), kFontName.Create().Grow()}),
        ui::Row({kChooseFont.Create("Choose Font...")
                     .Tip("A different font for this kind of word (the size stays the code font's)")
                     .OnClick(Changing(ChooseKindFont)),
                 kUseCodeFont.Create("Use Code Font").OnClick(Changing([] { SelectedStyle().font.clear(); })),
                 kCodeFont.Create("Code Font and Size...")
                     .Tip("The font and size for the whole code window (the same as Options > Font)")
                     .OnClick(ChooseCodeFont),
                 ui::Stretch()}),
        kPreview.Create().Grow(),
    });
}

ui::Item CreateKindList()
{
    // With no row selected, a negative index such as -1 becomes 0, so that kListOrder is never
    // read before its start.
    ui::Item list = kKindList.Create().OnChange(Changing([] { g_selected_row = std::max(kKindList.Selected(), 0); }));
    // Rows can be added only now that Create has run, and in this order, because SelectedKind uses
    // the row number as an index.
    for (const AppearanceKind kind : kListOrder)
        kKindList.AddRow({std::string(GetKindInfo(kind).name)});
    // A theme button replaces the whole working copy, so changes made to single kinds are lost,
    // but the live appearance stays until OK or Apply.
    return ui::Column({
        std::move(list).Width(200).Grow(),
        ui::Caption("Ready-made colours:"),
        ui::Row({kLightTheme.Create("Light").OnClick(Changing([] { g_CodeAppearanceEdit = MakeTheme(Theme::Light); })),
                 kDarkTheme.Create("Dark").OnClick(Changing([] { g_CodeAppearanceEdit = MakeTheme(Theme::Dark); }))}),
    });
}

// OK is Apply followed by hiding. Cancel only hides: the window and its controls live on, and the
// stale working copy is overwritten at the next showing.
ui::Item CreateButtons()
{
    return ui::Row({kDefaults.Create("Defaults")
                        .Tip("Quillon's usual colours (the same as Light), every kind back to the code font")
                        .OnClick(Changing([] { g_CodeAppearanceEdit = MakeTheme(Theme::Light); })),
                    ui::Stretch(), kOk.CreateDefault("OK").OnClick([] {
                        ApplyCodeAppearance();
                        kWindow.Hide();
                    }),
                    kCancel.Create("Cancel").OnClick([] { kWindow.Hide(); }),
                    kApply.Create("Apply").OnClick(ApplyCodeAppearance)});
}

// The values given to the controls here are placeholders, such as the smallest hover delay;
// ShowCodeAppearanceDialog puts in the real ones.
void CreateAppearanceWindow()
{
    kWindow.Create(
        "Quillon - Code Appearance", {660, 500}, ui::WindowStyle::Dialog,
        ui::Column({
            ui::Row({CreateKindList(), CreateKindControls().Grow()}).Spacing(12).Grow(),
            ui::Row({kHoverValues.Create("Hover values while paused")
                         .Tip("Rest the mouse on a variable while the program is stopped: a tip shows its value"),
                     ui::Caption("after (ms):"),
                     kHoverDelay.Create(kMinHoverDelayMs, kMaxHoverDelayMs, kMinHoverDelayMs), ui::Stretch()}),
            CreateButtons(),
        }));
    // Sends messages to the preview control, so it must follow the creation of the window.
    FillAppearancePreview();
}

void ShowCodeAppearanceDialog()
{
    // Comes before anything that calls SelectedStyle. Edits that were never applied are dropped
    // here.
    g_CodeAppearanceEdit = g_CodeAppearance;
    if (!kWindow.Exists())
        CreateAppearanceWindow();
    // Puts the list back on the remembered row. The explicit ShowAppearanceKind below fills the
    // controls even if the row is the same as before.
    kKindList.Select(g_selected_row);
    kHoverValues.SetTicked(g_EditorOptions.hover_values);
    kHoverDelay.SetValue(g_EditorOptions.hover_delay_ms);
    ShowAppearanceKind();
    kWindow.Activate();
}

void Start()
{
    ui::OnCommand(ui::Command::CodeAppearance, ShowCodeAppearanceDialog);
    // Shares its handler with the button in the window, so both routes act alike.
    ui::OnCommand(ui::Command::CodeFont, ChooseCodeFont);
}

const ui::Feature kFeature({.start = Start});

} // namespace
} // namespace host
