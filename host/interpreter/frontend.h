// What the host interpreter asks of the program around it. The desktop program defines these functions over its
// windows, and the tests define them without any. All texts are UTF-8; everything runs on the GUI thread.
#pragma once

#include "host/interpreter/check/checker.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct RunOutcome;

// ---- The console

// Appends a row.
void ConsolePrint(std::string_view text);

// A finished line of program output: it replaces the row that showed its unfinished start, or the cursor's row.
void WriteConsoleLine(std::string_view text);

// Shows g_ConsolePendingText as the last row.
void UpdateConsolePendingLine();

// PRINT @: makes the row the one that the next line overwrites. The console has no cursor again when a run starts.
void SetConsoleCursorRow(int row);
std::string GetConsoleCursorRowText();

// FRAME's text screen: the row (from 0) takes the text, after empty rows up to it where the console has fewer. Each
// character has its colours, as 0xRRGGBB; the console shows them where it can.
struct ConsoleCellColours {
    uint32_t text;
    uint32_t background;
};
void SetConsoleRow(int row, std::string_view text, const std::vector<ConsoleCellColours>& colours);

// Forgets the cursor and what was shown of an unfinished line.
void ResetConsoleLineState();
void ClearConsole();

// The rows that the console shows, the unfinished line's included.
int GetConsoleRowCount();

// An INPUT waits: `row` takes the place of the unfinished line, and the input box is readied for the answer,
// which goes to AnswerConsoleInput.
void ShowInputPrompt(std::string_view row);

// Stops showing a real board's or the core's terminal. True when there was none.
bool StopConsoleMonitor(std::string_view reason);

// ---- Messages

void SetStatusText(std::string_view text);
// The engine that runs the program, or the next Run, has changed: the badge shows GetEngineBadge() (engine.h).
void ShowEngineBadge();

enum class DialogButtons { Ok, YesNo, YesNoCancel };
enum class DialogAnswer { Ok, Cancel, Yes, No };

// Modal. Closing it counts as its last button.
DialogAnswer ShowMessageDialog(std::string_view title, std::string_view text,
                               DialogButtons buttons = DialogButtons::Ok);

// A message with OK alone that tells of an error, such as the one that ends a run: it warns, where
// ShowMessageDialog's tells.
void ShowErrorDialog(std::string_view title, std::string_view text);

// ---- The PC's file dialogs, which XMODEM, YMODEM and ZMODEM use in place of a terminal program

// Patterns are written "All files (*.*)|*.*". `start` is a folder, or a folder and a suggested name; empty for the
// system's default. Nothing, or no path at all, when the user cancels.
std::optional<std::string> AskPcSaveFile(std::string_view title, std::string_view start, std::string_view patterns);
std::optional<std::string> AskPcOpenFile(std::string_view title, std::string_view start, std::string_view patterns);
std::vector<std::string> AskPcOpenFiles(std::string_view title, std::string_view start, std::string_view patterns);

// ---- The network windows. Each does nothing while its window is not made.

// A timed row of the Network Messages list.
void AppendNetworkMessage(std::string_view row);
void ShowMqttBrokerStatus();

// What WEB TCP CLIENT REQUEST gets back: the Network Messages window's reply box, with LF line ends.
std::string GetTcpReplyText();

// The Web Browser window's status line, raw view, and page view with the address that relative links resolve against.
void SetBrowserStatus(std::string_view text);
void ShowBrowserExchange(std::string_view raw);
void ShowBrowserPage(std::string_view html, std::string_view base_url);

// ---- Events

// For a statement that waits or runs long: waits at most that long for an event, then dispatches those that are
// queued. It returns as soon as one has stopped the run, and sets g_QuitFromNestedLoop when one asks to quit.
void PumpEvents(int timeout_ms);

// True when Esc held down, or Ctrl+Break, has just stopped the run.
bool CheckStopKeys();

// ---- The PC's keyboard, as KEYDOWN( ) reads it

// The keys held now in the host's windows, as virtual-key codes (toolkit/keys.h) in ascending order. Left and right
// Shift, Ctrl, Alt and Windows keys have codes of their own; a key that repeats counts once.
std::vector<int> GetHeldPcKeys();

// Whether a window of the host has the keyboard focus. Held keys are forgotten when none has.
bool HostHasKeyboardFocus();

// The locks that are on: Caps Lock 1, Num Lock 2, Scroll Lock 4.
int GetPcLockStates();

// ---- The program in the code window

// With LF line ends.
std::string GetEditorText();

// Saves a modified program when Options > Save On Run asks for that. False when it was not saved.
bool SaveProgramBeforeRun();

// NEW: empties the editor and forgets the program's file, its breakpoints and the devices that it used.
void ForgetEditorProgram();

// Puts another program into the editor, as the file at the PC path (which may be empty) holds it.
// False when the user has chosen to keep the present one.
bool LoadProgramText(std::string_view text, const std::string& path);

// LOAD, RUN of a file, CHAIN: ends the run and puts the program into the editor, raising an error when the user
// keeps the old one (and the result is false). It runs at the end of the main loop's turn when `run_after` is set,
// with the console and the devices as they are when `keep_state` is set, and given the command line.
bool LoadNewProgram(std::string_view text, const std::string& path, bool run_after, bool keep_state,
                    std::u16string_view command_line = {});
// Shows or hides the console window, which keeps its place.
void ShowConsoleWindow(bool shown);
// Shows the Console when it is hidden, leaving the keyboard focus where it is.
void RevealConsoleWindow();

// After a change of the recent files, the project, the drive folders, the board or the engine.
void BuildMenuBar();

// After a change of the program's path, its modified state or the board. Redraws the panes' headers too.
void UpdateMainTitle();

// After another board's keywords were loaded: the editor colours by them.
void OnBoardKeywordsChanged();

// No Break On row watches a pin, which only the host interpreter can do.
bool NoBreakRowOnPin();

// In BOOTSEL mode: takes a UF2 file as the simulated board's new firmware, as if copied to its boot drive.
void UpdateFirmwareFromUf2();

// The Zedu Device window's lists of slots, the library and drive A:, when the window is shown.
void RefreshDrivePane();
void ShowZeduDeviceWindow();

// The board is reset: whatever firmware is loaded starts again, as at its reset button.
void RebootLoadedFirmware();

// SAVE gave the untitled program in the editor this file: it is now the program's file, saved as it stands.
void AdoptProgramFile(const std::string& path);

// The question about unsaved changes: false when the user cancels, or wants them saved and that fails.
bool ConfirmSaveChanges();

// AUTOSAVE: lets the user paste a program.
void OpenAutosaveWindow(bool crunch, bool append);

void FocusCodeEditor();

// These ignore a number that is no line of the editor's, such as a library line's.
void ShowSourceLine(int line);
void MarkErrorLine(int line);
void ClearErrorMarks();

// A run that ended in an error leaves no run line behind, only the error mark on the line that failed, which an edit
// of that line takes away.
void MarkFailedLine(int line);

// Marks a source line as the current one; 0 removes the mark.
void HighlightLine(int line);

// Marks the line of a record of g_ProgramLines, and boxes the statement when the line holds several.
void HighlightStatement(int index);

// ---- Runs

// Runs a line of the command box at the core's prompt. False when it is for the host interpreter.
bool HandleCorePromptCommand(std::string_view line);

// FM. False, with the reason, when the core did not start.
bool OpenCoreFileManager(std::string& error);

// The engine of the next run, or the board's firmware in console mode, holds a library, whose routines the checker
// cannot know.
bool EngineHoldsLibrary();

// What the check of this program before its run is for: the engine that StartRunOnChosenEngine will choose for it
// may have what the host interpreter does not simulate (CheckPurpose::CoreRun), or not.
CheckPurpose CheckPurposeOfRun(const std::string& program);

// Starts the run on the engine that the bridge chooses for it (engine.h), which calls StartHostRun for the host
// interpreter.
void StartRunOnChosenEngine(const std::string& program);

// Whether a program runs, on whichever engine, or a statement typed in the Command box does. IsRunActive() is the
// host interpreter's own run alone.
bool IsProgramRunning();

// The host interpreter's run has started, paused, gone on or ended: the panes and the menus hear of it now.
void NoteRunChanged();

// Either engine's run is about to end, with the message that the status bar will show; one on the core is wound up
// here.
void OnRunEnding(const RunOutcome& outcome);

// Enables the toolbar and the menus for where the run stands, as each of its events does by itself, and for what the
// editor now holds.
void UpdateRunControls();

// Variables or pins have changed outside a run's slices: refreshes the Variables pane, the pins and the device windows.
void RefreshProgramViews();

// A run was refused before it started: what the last run left is no longer shown as the program's variables.
void OnRunRefused();

// ---- The debugger

// Brings g_AnyBreakpoint up to date with the editor's markers.
void RebuildRoutineBreakpointMap();
bool HasBreakpointAt(int line);

// Continue, for whichever engine is paused.
void ResumeRun();

// Reads the Break On rows afresh for a run, and sets g_BreakOnActive.
void ResetBreakOnState();

// The row that has fired since the last statement, with its message, or -1.
int EvaluateBreakOnRows(std::string& message);

// Lights the row's lamp; -1 for none.
void SetHitBreakOnRow(int row);

} // namespace host
