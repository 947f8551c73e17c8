/*
 * Decides where each key or line typed at the Console goes, and keeps the input box in step with
 * the run. A change in the box or a press of Return is offered to a terminal first. If there is
 * none, it goes to the running program as keys, or as the answer to a waiting INPUT. FollowRun and
 * ShowInputPrompt change the box's mode as the run starts, asks and ends. A mode change empties
 * the box, so text that is still needed has to be taken out first.
 */
#include "host/shell/console/console_input.h"

#include "common/text/encoding.h"
#include "host/bridge/frontend.h"
#include "host/bridge/link/monitor.h"
#include "host/bridge/run/core_input.h"
#include "host/devices/models/core_link.h"
#include "host/interpreter/core/console.h"
#include "host/editor/debugger/run_commands.h"
#include "host/interpreter/engine.h"
#include "host/shell/console/console_rows.h"
#include "host/shell/console/console_window.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/main_gadgets.h"

namespace host {
namespace {

using ui::Command;
using ui::kConsoleInput;
using ui::kConsoleOutput;

struct TerminalKey {
    Command command;
    const char* text;
};

// The bytes each terminal command sends. The arrows are the usual escape sequences, ESC [ A to ESC
// [ D.
constexpr TerminalKey kTerminalKeys[] = {
    {Command::ConsoleSendCtrlC, "\x03"}, {Command::TerminalEscape, "\x1B"}, {Command::TerminalBackspace, "\b"},
    {Command::TerminalUp, "\x1B[A"},     {Command::TerminalDown, "\x1B[B"}, {Command::TerminalLeft, "\x1B[D"},
    {Command::TerminalRight, "\x1B[C"},
};

// A real board's terminal, or a run's that takes typing key by key, is sent the text as it stands; false when
// neither is there.
bool TypeAtTerminal(std::string_view text)
{
    // An open monitor comes first: the engine is not even asked while a real board is being
    // watched.
    if (!IsMonitorOpen())
        return CurrentEngine().TypeAtTerminal(text);
    SendCoreConsoleText(text);
    return true;
}

// A paused program counts as well, since only a waiting INPUT is excluded. Callers for which a
// pause matters test it themselves.
bool IsProgramTakingKeys()
{
    return CurrentRun().IsActive() && !CurrentRun().IsWaitingForInput();
}

std::string TakeTypedText()
{
    std::string text = kConsoleInput.Text();
    kConsoleInput.SetText({});
    return text;
}

void OnTyping()
{
    // This test also ends the matter if emptying the box should raise another change.
    if (kConsoleInput.Text().empty())
        return;
    if (TypeAtTerminal(kConsoleInput.Text()))
        kConsoleInput.SetText({});
    else if (IsProgramTakingKeys())
        CurrentEngine().TypeKeys(common::ToUtf16(TakeTypedText()));
}

void OnReturn()
{
    // The carriage return is added even to an empty box, so Return alone reaches a terminal. If no
    // terminal takes it, the text is still in the box for SubmitConsoleInput.
    if (TypeAtTerminal(kConsoleInput.Text() + '\r'))
        kConsoleInput.SetText({});
    else
        SubmitConsoleInput();
}

void OnEscape()
{
    // Esc is an ordinary key only for a program that is under way and not waiting at INPUT. In the
    // other cases it breaks or continues the run.
    if (IsProgramTakingKeys() && !CurrentRun().IsPaused() && !CurrentRun().ExecutesCommandLine())
        CurrentEngine().TypeKeys(u"\x1B");
    else
        BreakOrContinue();
}

void CopyOrBreak()
{
    // Selected output wins over breaking, so copying from the Console does not stop the program.
    if (CopyConsoleSelection())
        return;
    if (CurrentRun().IsActive() && !IsMonitorOpen())
        BreakOrContinue();
    else
        kConsoleInput.CopySelection();
}

void CopyOrSendCtrlC()
{
    if (!CopyConsoleSelection())
        ui::RunCommand(Command::ConsoleSendCtrlC);
}

// After a click in the output, typing must still reach the program.
void KeepFocusInInputBox()
{
    // A drag or a selection in the output keeps the focus there, so that the text can still be
    // selected and copied.
    if (kConsoleInput.IsEnabled() && kConsoleOutput.HasFocus() && !kConsoleOutput.IsBeingDragged() &&
        !kConsoleOutput.HasSelection())
        kConsoleInput.Focus();
}

// A program's run makes the input box take keys, and the device windows show the fresh state; at any run's end the
// input box goes idle. (The core's terminal takes keys by itself, for a line typed at its prompt too.)
void FollowRun(RunEvent event)
{
    if (event == RunEvent::Started && !CurrentRun().IsTypedStatement()) {
        SetConsoleInputMode(ConsoleInputMode::Keys);
        RefreshProgramViews();
    } else if (event == RunEvent::Ended) {
        SetConsoleInputMode(IsMonitorOpen() ? ConsoleInputMode::Monitor : ConsoleInputMode::Idle);
        RefreshProgramViews();
    }
}

void Start()
{
    CurrentRun().Listen(FollowRun);
    kConsoleInput.OnChange(OnTyping);
    ui::OnCommand(Command::ConsoleSubmit, OnReturn);
    ui::OnCommand(Command::ConsoleEscape, OnEscape);
    ui::OnCommand(Command::ConsoleCopyOrBreak, CopyOrBreak);
    ui::OnCommand(Command::TerminalCopyOrCtrlC, CopyOrSendCtrlC);
    // Holding a reference is sound because the table lasts as long as the program.
    for (const TerminalKey& key : kTerminalKeys)
        ui::OnCommand(key.command, [&key] { SendCoreConsoleText(key.text); });
    ui::OnTick(ui::FastTick::Console, KeepFocusInInputBox);
}

const ui::Feature kFeature({.start = Start});

} // namespace

void SetConsoleInputMode(ConsoleInputMode mode)
{
    using enum ConsoleInputMode;
    ui::kConsoleInputLabel.SetText(mode == Keys ? "Keys:" : mode == Monitor ? "Send:" : "Input:");
    kConsoleInput.SetTip(mode == Monitor ? "Keys typed here go straight to the real Zedu (Enter, Backspace, arrows, Esc, Ctrl+C)"
                                         : "Answers to INPUT / LINE INPUT: type here and press Enter");
    kConsoleInput.SetText({});
    kConsoleInput.Enable(mode != Idle);
    kConsoleInput.Focus();
}

void ShowInputPrompt(std::string_view row)
{
    // The prompt is written before the mode changes. In Answer mode the text stays in the box
    // until Return, because a program waiting at INPUT is not taking keys.
    ShowInputRow(row);
    SetConsoleInputMode(ConsoleInputMode::Answer);
    ShowConsoleWindow(true);
}

void SubmitConsoleInput()
{
    if (IsProgramTakingKeys()) {
        CurrentEngine().TypeKeyLine(common::ToUtf16(TakeTypedText()));
    } else if (CurrentRun().IsWaitingForInput() && !CurrentRun().IsPaused()) {
        // The answer is taken before the mode change empties the box. The mode changes before the
        // answer is handed over, so that if the program asks again at once, its new prompt keeps
        // its own mode. While paused, nothing is taken and the text stays.
        const std::string answer = TakeTypedText();
        CompleteInputRow(GetInputPromptLine() + answer);
        SetConsoleInputMode(ConsoleInputMode::Keys);
        AnswerConsoleInput(answer);
    }
}

} // namespace host
