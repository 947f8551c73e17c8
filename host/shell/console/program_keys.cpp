// The Display window as the board's own keyboard, while a program runs.
#include "common/text/ascii.h"
#include "host/devices/models/board.h"
#include "host/devices/models/key_tables.h"
#include "host/devices/models/pc_input.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/engine.h"
#include "host/shell/console/console_input.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/main_gadgets.h"

namespace host {
namespace {

constexpr ui::Window kDisplayWindow{ui::HostWindowId::Display};

// Whether the shortcuts are on the window now. It lets BindProgramKeys run on every tick and do
// its work only when the answer changes.
bool g_keys_bound = false;

int CharacterOf(int key)
{
    // Caps Lock reverses Shift, but for letters only: A with both on is read as unshifted, while 1
    // with Caps Lock on stays 1.
    const bool is_capital_locked = common::IsUpper(key) && ui::IsCapsLockOn();
    return TranslateKeyToAscii(key, ui::IsKeyDown(ui::Key::Shift) != is_capital_locked);
}

int WithControlKey(int character)
{
    // Keeping the low five bits turns a letter of either case into its control code: 'c' is 99 and
    // 'C' is 67, and both give 3.
    return ui::IsKeyDown(ui::Key::Control) && common::IsLetter(character) ? character & 31 : character;
}

void EditInputAnswer(int character)
{
    std::string answer = ui::kConsoleInput.Text();
    if (character == '\r')
        return SubmitConsoleInput();
    // Backspace in an empty box falls through to the range test, which it fails, so nothing
    // changes. Other control characters are ignored in the same way.
    if (character == '\b' && !answer.empty())
        answer.pop_back();
    else if (character >= ' ' && character <= '~')
        answer += char(character);
    ui::kConsoleInput.SetText(answer);
}

void TypeKeyForProgram(int key, int character)
{
    // The usage is noted even when no program can take the key. A key without one leaves the last
    // value standing.
    if (const int usage = GetUsbKeyUsage(key))
        g_LastKeyUsage = usage;
    if (!CurrentRun().IsActive() || CurrentRun().IsPaused())
        return;
    // Keys typed in the Display window during an INPUT edit the Console's input box, so both
    // windows build the same answer.
    if (CurrentRun().IsWaitingForInput())
        EditInputAnswer(character);
    else
        CurrentEngine().TypeKeys(std::u16string(1, char16_t(character)));
}

void SendKeyToProgram(int key)
{
    const int character = CharacterOf(key);
    if (character == 0)
        return;
    // The board's keyboard is offered the key first, with Control applied. If it declines, the
    // program gets the plain character.
    if (!CurrentEngine().TakeBoardKey(WithControlKey(character)))
        TypeKeyForProgram(key, character);
}

void BindProgramKeys()
{
    const bool wanted = CurrentRun().IsActive() && (g_Board.usb || CurrentEngine().HasBoardKeyboard());
    if (wanted == g_keys_bound)
        return;
    g_keys_bound = wanted;
    for (int key = 0; key < ui::kKeyCodeCount; ++key) {
        if (!IsProgramKey(key))
            continue;
        // All three combinations share one command, which carries only the key's number. Shift and
        // Control are read from the keyboard when the command arrives.
        for (const ui::KeyCombination keys :
             {ui::KeyCombination(ui::Key(key)), ui::Shift(ui::Key(key)), ui::Ctrl(ui::Key(key))}) {
            if (wanted)
                kDisplayWindow.AddShortcut(keys, ui::Command::FirstProgramKey + key);
            else
                kDisplayWindow.RemoveShortcut(keys);
        }
    }
}

void OnDisplayWheel(const ui::Event& event)
{
    // Both totals get the same movement, so using up one does not take anything from the other.
    g_WheelNotches.for_host += event.wheel / ui::kWheelNotch;
    g_WheelNotches.for_core += event.wheel / ui::kWheelNotch;
}

void Start()
{
    // Covers one command for each key code, the same range that BindProgramKeys hands out.
    ui::OnCommands(ui::Command::FirstProgramKey, ui::kKeyCodeCount, SendKeyToProgram);
    // A run's start binds the keys at once, before the program can wait for one; the tick follows the core's
    // keyboard, which a program may start later.
    CurrentRun().Listen([](RunEvent) { BindProgramKeys(); });
    ui::OnTick(ui::FastTick::ProgramKeys, BindProgramKeys);
    kDisplayWindow.On(ui::EventKind::Wheel, OnDisplayWheel);
}

const ui::Feature kFeature({.start = Start});

} // namespace
} // namespace host
