/*
 * Creates the Console window and looks after its toolbar, colours, font and saved options. The
 * options live in g_options, which the check boxes, the colour and font dialogs and the settings
 * share. A change is stored there first and then put on the window by ApplyConsoleOptions.
 * CreateConsoleWindow has to run before the options can be applied, as they act on gadgets it
 * creates. The text itself is kept elsewhere and is fetched with GetConsoleText for copying and
 * saving.
 */
#include "host/shell/console/console_window.h"

#include "common/text/split.h"
#include "host/bridge/frontend.h"
#include "host/bridge/link/monitor.h"
#include "host/interpreter/engine.h"
#include "host/shell/commands/shortcuts.h"
#include "host/shell/commands/toolbar.h"
#include "host/shell/console/console_rows.h"
#include "host/shell/window_places.h"
#include "host/toolkit/desktop.h"
#include "host/toolkit/dialogs.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/main_gadgets.h"
#include "platform/files.h"

namespace host {
namespace {

using ui::Command;
using ui::kConsoleOutput;
using ui::kConsoleWindow;

constexpr ui::CheckBox kAlwaysOnTop{kConsoleWindow, 21};
constexpr ui::CheckBox kWordWrap{kConsoleWindow, 25};

// One entry supplies both a line of the colours menu and the handler of its command, so a new
// scheme needs only its command and a row in the table.
struct ColourScheme {
    Command command;
    const char* name;
    ui::Colour text;
    ui::Colour background;
};

// The first entry also gives ConsoleOptions its default colours, so changing the order changes
// what a new user sees.
constexpr ColourScheme kColourSchemes[] = {
    {Command::ConsoleGreenOnBlack, "Green on Black (the usual)", {0, 230, 0}, ui::kBlack},
    {Command::ConsoleAmberOnBlack, "Amber on Black", {255, 176, 0}, ui::kBlack},
    {Command::ConsoleBlackOnWhite, "Black on White", ui::kBlack, ui::kWhite},
    {Command::ConsoleWhiteOnGrey, "White on Dark Grey", {235, 235, 235}, {45, 45, 48}},
};

struct ConsoleOptions {
    // Not kept up to date while the window is shown and hidden; BindSettings fills it in when the
    // settings are written.
    bool visible = false;
    bool always_on_top = false;
    bool word_wrap = true;
    ui::Font font = ui::FixedFont();
    ui::Colour text = kColourSchemes[0].text;
    ui::Colour background = kColourSchemes[0].background;
};

ConsoleOptions g_options;

// Puts all the options on the window whichever one changed, so each handler can call it without
// saying what it altered.
void ApplyConsoleOptions()
{
    kConsoleWindow.SetAlwaysOnTop(g_options.always_on_top);
    kConsoleOutput.SetWordWrap(g_options.word_wrap);
    kConsoleOutput.SetFont(g_options.font);
    kConsoleOutput.SetColours(g_options.text, g_options.background);
}

void ShowColoursMenu()
{
    ui::Menu menu = {{Command::ConsoleTextColour, "Text Colour..."},
                     {Command::ConsoleBackColour, "Background Colour..."},
                     ui::MenuSeparator()};
    for (const ColourScheme& scheme : kColourSchemes)
        menu.push_back({scheme.command, scheme.name});
    ui::ShowPopupMenu(kConsoleWindow, menu);
}

void ChooseColour(ui::Colour& colour)
{
    // The reference points into g_options, so the choice is stored at once. A cancelled dialog
    // puts the same colour back.
    colour = ui::AskColour(colour).value_or(colour);
    ApplyConsoleOptions();
}

void UseColourScheme(const ColourScheme& scheme)
{
    g_options.text = scheme.text;
    g_options.background = scheme.background;
    ApplyConsoleOptions();
}

void ChooseConsoleFont()
{
    const std::optional<ui::Font> font = ui::AskFont(g_options.font);
    // Cancelling leaves both the font and the window's size alone.
    if (!font)
        return;
    g_options.font = *font;
    ApplyConsoleOptions();
    // Only a newly chosen font resizes the window. At the start the size comes from
    // g_ConsolePlace, so the user's own size is kept.
    FitConsoleToFont();
    SetStatusText("Console font: " + font->name + " " + std::to_string(font->points));
}

void CopyConsoleToClipboard()
{
    ui::SetClipboardText(GetConsoleText());
    SetStatusText("Console copied to the clipboard");
}

void CopySelectionOrSayWhyNot()
{
    // The status bar already reports a successful copy, so only the empty case needs a message
    // here.
    if (!CopyConsoleSelection())
        SetStatusText("Select some console text first");
}

void SaveConsoleToFile()
{
    const std::optional<std::string> path =
        ui::AskSaveFile("Save the console text", "console.txt", "Text files (*.txt)|*.txt|All files (*.*)|*.*");
    if (!path)
        return;
    // GetConsoleText separates rows with LF, which becomes CR LF for the file. Success shows only
    // in the status bar, while a failed write brings up a dialog so that it is not missed.
    if (platform::WriteFileAtomically(*path, common::WithLineEnds(GetConsoleText(), "\r\n")))
        SetStatusText("Console saved to " + *path);
    else
        ShowMessageDialog("Quillon", "Could not write " + *path);
}

void CreateConsoleToolbar()
{
    using enum Command;
    const ui::ToolbarButton separator;
    ui::CreateToolbar(
        kConsoleWindow,
        {
            MakeToolbarButton(ConsoleClear, "Clear", "Clear the console"),
            MakeToolbarButton(ConsoleCopySelected, "Copy Selected", "Copy the selected console text"),
            MakeToolbarButton(ConsoleCopyAll, "Copy All", "Copy the whole console to the clipboard"),
            MakeToolbarButton(ConsoleSave, "Save", "Save the console text to a file"),
            separator,
            MakeToolbarButton(ConsoleSendCtrlC, "Ctrl+C", "Send Ctrl+C to the real Zedu (when monitoring it)"),
            separator,
            MakeToolbarButton(ConsoleFont, "Font", "Choose the console font (saved for next time)"),
            MakeToolbarButton(ConsoleColours, "Colours",
                              "Choose the console's text and background colours (saved for next time)"),
        });
    // Nothing can be selected yet. UpdateCopySelectedButton turns this one on once there is a
    // selection.
    ui::EnableCommand(ConsoleCopySelected, false);
    ui::EnableCommand(ConsoleSendCtrlC, false);
}

ui::Item CreateConsoleContents()
{
    // The two option boxes write straight into g_options and then call ApplyConsoleOptions. The
    // monitor box is only placed here and holds no option of this window.
    ui::Item options = ui::Row({
        kAlwaysOnTop.CreateFor("Always On Top", g_options.always_on_top, ApplyConsoleOptions)
            .Tip("Keep the console above all other windows"),
        ui::kConsoleMonitor.Create("Monitor real-world device")
            .Tip(
                "Show what the real Zedu prints and send it the keys typed below (the COM port from Check and Deploy)"),
        kWordWrap.CreateFor("Word Wrap", g_options.word_wrap, ApplyConsoleOptions)
            .Tip("Wrap long lines at the window's edge (PRINT @ rows line up best with this off)"),
    });
    ui::Item input = ui::Row({
        ui::kConsoleInputLabel.Create("Input:").WithFont(ui::InterfaceFont(10, ui::kBold)).Width(54),
        ui::kConsoleInput.Create().WithFont(ui::FixedFont(12)).WithColours(ui::kBlack, {255, 252, 205}),
    });
    // From top to bottom: the options, the output, the input line. The output gets the same row
    // limit that the row functions clamp to, so a row number they accept lies within it.
    return ui::Column({std::move(options).Spacing(20).Margin(6), kConsoleOutput.Create(kConsoleRowLimit),
                       std::move(input).Margin(6)})
        .Margin(0)
        .Spacing(0);
}

void RegisterCommands()
{
    // ViewConsole switches the window on and off, while WindowConsole only brings it up. Both are
    // ticked while it is shown.
    ui::OnCommand(Command::ViewConsole, [] { ShowConsoleWindow(!kConsoleWindow.IsShown()); });
    ui::OnCommand(Command::WindowConsole, [] { ShowConsoleWindow(true); });
    for (const Command command : {Command::ViewConsole, Command::WindowConsole})
        ui::TickWhen(command, [] { return kConsoleWindow.IsShown(); });

    ui::OnCommand(Command::ConsoleClear, ClearConsole);
    ui::OnCommand(Command::ConsoleCopyAll, CopyConsoleToClipboard);
    ui::OnCommand(Command::ConsoleCopySelected, CopySelectionOrSayWhyNot);
    ui::OnCommand(Command::ConsoleSave, SaveConsoleToFile);
    ui::OnCommand(Command::ConsoleFont, ChooseConsoleFont);
    ui::OnCommand(Command::ConsoleColours, ShowColoursMenu);
    ui::OnCommand(Command::ConsoleTextColour, [] { ChooseColour(g_options.text); });
    ui::OnCommand(Command::ConsoleBackColour, [] { ChooseColour(g_options.background); });
    // The handlers keep a reference to a table entry, which is valid for the whole run of the
    // program. A copy of the loop's own variable is not needed.
    for (const ColourScheme& scheme : kColourSchemes)
        ui::OnCommand(scheme.command, [&scheme] { UseColourScheme(scheme); });
}

void UpdateCopySelectedButton()
{
    // The selection is looked at on each tick, so the button follows it without the output having
    // to report changes.
    ui::EnableCommand(Command::ConsoleCopySelected, kConsoleOutput.HasSelection());
}

void BindSettings(ui::Settings& settings)
{
    // The same function reads and writes the settings. Only when writing is the window asked
    // whether it is shown; when reading, the stored value is kept for RestoreConsoleWindow.
    if (!settings.IsReading())
        g_options.visible = kConsoleWindow.IsShown();
    settings.Group("Options").BindFont("Console", g_options.font);
    settings.Group("Console")
        .Bind("Visible", g_options.visible)
        .Bind("AlwaysOnTop", g_options.always_on_top)
        .Bind("WordWrap", g_options.word_wrap)
        .Bind("TextColour", g_options.text)
        .Bind("BackColour", g_options.background);
}

const ui::Feature kFeature({.settings = BindSettings});

} // namespace

void CreateConsoleWindow()
{
    // The window and its gadgets come first, since the steps below size, title, colour and fill
    // them.
    kConsoleWindow.Create({}, {}, ui::WindowStyle::Resizable, CreateConsoleContents());
    CreateConsoleToolbar();
    kConsoleWindow.Resize(g_ConsolePlace.size);
    UpdateConsoleTitle();
    ApplyConsoleOptions();
    // No run has started yet, so the input box begins empty and disabled.
    SetConsoleInputMode(ConsoleInputMode::Idle);
    AddConsoleShortcuts();
    RegisterCommands();
    ui::OnTick(ui::FastTick::Console, UpdateCopySelectedButton);
}

void RestoreConsoleWindow()
{
    if (g_options.visible)
        kConsoleWindow.ShowWithoutFocus();
}

void ShowConsoleWindow(bool shown)
{
    // Activating brings the window to the front with the keyboard. RevealConsoleWindow is the one
    // to call when the user's focus must stay where it is.
    if (shown)
        kConsoleWindow.Activate();
    else
        kConsoleWindow.Hide();
}

void RevealConsoleWindow()
{
    // A window that is already up is left alone, so repeated calls do not disturb it.
    if (!kConsoleWindow.IsShown())
        kConsoleWindow.ShowWithoutFocus();
}

void UpdateConsoleTitle()
{
    std::string title = "Quillon - Console";
    // A monitored board takes the place of the engine in the title, because the output then comes
    // from that board.
    if (const BoardLink* link = MonitoredLink())
        title += "  (" + link->Describe() + ")";
    else
        title += "  - Engine: " + DescribeEngine(GetEngineFact());
    kConsoleWindow.SetTitle(title);
}

void FitConsoleToFont()
{
    constexpr int kBarsAndMargins = 126;
    FitWindowToFont(kConsoleWindow, g_options.font, 25, 420, kBarsAndMargins);
}

bool CopyConsoleSelection()
{
    // The clipboard is left untouched in this case, and the answer lets callers do something else
    // with the key, such as breaking the program or sending Ctrl+C.
    if (!kConsoleOutput.HasSelection())
        return false;
    ui::SetClipboardText(kConsoleOutput.SelectedText());
    SetStatusText("Selected console text copied to the clipboard");
    return true;
}

} // namespace host
