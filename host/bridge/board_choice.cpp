/*
 * Switches the simulated board and keeps the menu, the settings and the board options in step with
 * it. Menu choices and start-up both go through SelectBoardByIndex, which checks the index before
 * SelectHardware changes anything. The settings must have been read before LoadBoardCatalogue
 * runs, since it looks up the name that BindSettings left in g_saved_board.
 */
#include "host/bridge/board_choice.h"

#include "host/bridge/engine/engine.h"
#include "host/bridge/frontend.h"
#include "host/devices/models/board.h"
#include "host/devices/models/board_catalogue.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/display/display.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/hardware/board_statements.h"
#include "host/interpreter/text/module_usage.h"
#include "host/devices/models/frontend.h"
#include "host/toolkit/feature.h"

namespace host {
namespace {

std::string g_saved_board;

// "Slatewise" of "Slatewise (RP2040)"; empty for a board that is no hand-held.
std::string HandheldName()
{
    return NormaliseHandheldBoardName(g_Board.name.substr(0, g_Board.name.find(' ')));
}

void SelectHardware(const std::string& name)
{
    // Comes first, since the steps below read g_Board; its message is kept and shown at the end.
    const std::string status = MakeBoardCurrent(name);
    ForgetCompiledStatements();
    OnBoardKeywordsChanged();
    // With the Display window open, a board with video gets the VGA_1 panel unless a VGA_ panel is
    // already set up.
    if (g_Board.video && ui::Window(ui::HostWindowId::Display).IsShown() &&
        !g_BoardOptions.lcd_panel.starts_with("VGA_"))
        SetupDisplayPanel("VGA_1", "LANDSCAPE");

    LayoutMainWindow();
    UpdateMainTitle();
    BuildMenuBar();
    SetStatusText(status);
}

void OnBoardChosen(int index)
{
    if (CurrentRun().IsActive())
        return SetStatusText("Stop the program to change the board");
    if (IsConsoleMode() || !SelectBoardByIndex(index))
        return;
    DetectUsedModules();
    OpenModulesForProgram();
    if (!HandheldName().empty())
        ApplyOptionResetBoard(HandheldName());
}

void BindSettings(ui::Settings& settings)
{
    // Refreshed just before saving, because choosing a board doesn't touch g_saved_board.
    if (!settings.IsReading())
        g_saved_board = g_Board.name;
    settings.Group("Main").Bind("Hardware", g_saved_board);
}

void Start()
{
    ui::OnCommands(ui::Command::FirstBoard, kMaxBoards, OnBoardChosen);
    for (int index = 0; index < static_cast<int>(kMaxBoards); ++index)
        ui::TickWhen(ui::Command::FirstBoard + index, [index] { return g_BoardCatalogue.selected == index; });
}

// The saved options are kept when they already are the board's: the user may have added to its preset.
void ApplyPresetOfSavedBoard()
{
    if (!HandheldName().empty() && HandheldName() != g_BoardOptions.platform)
        ApplyOptionResetBoard(HandheldName());
}

const ui::Feature kFeature({.settings = BindSettings, .start = Start, .ready = ApplyPresetOfSavedBoard});

} // namespace

void LoadBoardCatalogue()
{
    ReadBoardCatalogue();
    const std::vector<CatalogueBoard>& boards = g_BoardCatalogue.boards;
    // If the saved board cannot be selected, the first available one is. With none available,
    // find_if gives the end, whose index equals the size, so SelectBoardByIndex refuses it and the
    // current board stays.
    if (!SelectBoardByIndex(g_BoardCatalogue.Find(g_saved_board)))
        SelectBoardByIndex(
            static_cast<int>(std::ranges::find_if(boards, &CatalogueBoard::IsAvailable) - boards.begin()));
}

bool SelectBoardByIndex(int index)
{
    const std::vector<CatalogueBoard>& boards = g_BoardCatalogue.boards;
    if (index < 0 || index >= std::ssize(boards) || !boards[index].IsAvailable())
        return false;
    SelectHardware(boards[index].name);
    return true;
}

ui::Menu BuildBoardMenu()
{
    ui::Menu menu;
    // Unavailable boards keep a disabled item, so that an item's offset equals its catalogue
    // index: the third board is added at size 2 and gets FirstBoard + 2.
    for (const CatalogueBoard& board : g_BoardCatalogue.boards)
        menu.push_back({ui::Command::FirstBoard + static_cast<int>(menu.size()),
                        ui::EscapeCaption(board.name) + (board.IsAvailable() ? "" : "   (not implemented yet)"),
                        board.IsAvailable() && !IsConsoleMode()});
    return menu;
}

} // namespace host
