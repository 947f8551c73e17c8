// The frontends of the interpreter and of the device models, over the current HeadlessHost.
#include "host/devices/models/frontend.h"
#include "host/interpreter/core/run/debugging.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/run/deferred.h"
#include "host/interpreter/hardware/device_reset.h"
#include "host/interpreter/hardware/devices/host_device_link.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/core/variables/variables.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/text/program_document.h"
#include "tests/support/host/headless_host.h"

#include <algorithm>

namespace host {
namespace {

// The highest row index, counted from 0: the cursor and row setters clamp to it, so they extend
// the console to 2000 rows at most.
constexpr int kLastConsoleRow = 1999;

// Kept outside HeadlessHost, so the set carries over from one host to the next within a process.
std::set<Module> g_shown_modules;

// Needs a living HeadlessHost, as does every frontend function here that goes through it.
test::HeadlessHost& Host()
{
    return test::HeadlessHost::Current();
}

} // namespace

// ---- The console

void ConsolePrint(std::string_view text)
{
    Host().console.emplace_back(text);
}

// With the cursor on an existing row, the text overwrites the start of that row and a longer tail
// stays: "AB" over "HELLO" gives "ABLLO". The cursor then moves down one row. Once it has passed
// the last row, the next write drops the cursor and appends. With 3 rows and the cursor at 2, the
// first write changes row 2 and the second adds row 3.
void WriteConsoleLine(std::string_view text)
{
    std::optional<size_t>& cursor = Host().cursor_row;
    if (cursor && *cursor < Host().console.size()) {
        Host().console[(*cursor)++].replace(0, text.size(), text);
    } else {
        cursor.reset();
        ConsolePrint(text);
    }
}

// Extends the console so that the cursor's row exists, and never shortens it: row 5 on a console
// of 2 rows adds four empty ones.
void SetConsoleCursorRow(int row)
{
    const size_t cursor = std::min(row, kLastConsoleRow);
    Host().console.resize(std::max(Host().console.size(), cursor + 1));
    Host().cursor_row = cursor;
}

// Replaces the whole row, unlike WriteConsoleLine, and leaves the cursor where it is. The colours
// are not kept, so a test can check the text alone.
void SetConsoleRow(int row, std::string_view text, const std::vector<ConsoleCellColours>&)
{
    const size_t at = std::min(row, kLastConsoleRow);
    Host().console.resize(std::max(Host().console.size(), at + 1));
    Host().console[at] = text;
}

// Throws when no cursor is set, and also when the cursor stands below the last row, as it does
// after a write to that row.
std::string GetConsoleCursorRowText()
{
    return Host().console.at(Host().cursor_row.value());
}

void ResetConsoleLineState()
{
    Host().cursor_row.reset();
}

int GetConsoleRowCount()
{
    return static_cast<int>(Host().console.size());
}

// The cursor is not reset here. It no longer points at an existing row, so the next
// WriteConsoleLine drops it and appends.
void ClearConsole()
{
    Host().console.clear();
}

// The prompt gets a row of its own at the end, which HeadlessHost::AnswerInput later replaces with
// the prompt and the answer together.
void ShowInputPrompt(std::string_view row)
{
    ConsolePrint(row);
}

// ---- Messages and events

void SetStatusText(std::string_view text)
{
    Host().status = text;
}

// Each dialog is recorded before it is answered. One that has only an OK button gives Ok whatever
// answer_to_questions holds.
DialogAnswer ShowMessageDialog(std::string_view title, std::string_view text, DialogButtons buttons)
{
    Host().dialogs.push_back({std::string(title), std::string(text)});
    return buttons == DialogButtons::Ok ? DialogAnswer::Ok : Host().answer_to_questions;
}

void ShowErrorDialog(std::string_view title, std::string_view text)
{
    ShowMessageDialog(title, text);
}

std::vector<std::string> AskPcOpenFiles(std::string_view title, std::string_view start, std::string_view)
{
    Host().dialogs.push_back({std::string(title), std::string(start)});
    std::deque<std::vector<std::string>>& answers = Host().pc_file_answers;
    if (answers.empty())
        return {};
    // Moved out first, because pop_front destroys the element.
    std::vector<std::string> paths = std::move(answers.front());
    answers.pop_front();
    return paths;
}

// Uses up one whole entry of the answers but returns only its first path. An empty entry and an
// empty queue both give nullopt.
std::optional<std::string> AskPcOpenFile(std::string_view title, std::string_view start, std::string_view patterns)
{
    const std::vector<std::string> paths = AskPcOpenFiles(title, start, patterns);
    return paths.empty() ? std::nullopt : std::optional(paths.front());
}

// Draws on the same queue as the open dialogs, so a test must list its answers in the order in
// which the dialogs appear.
std::optional<std::string> AskPcSaveFile(std::string_view title, std::string_view start, std::string_view patterns)
{
    return AskPcOpenFile(title, start, patterns);
}

// As the Serial Terminal, the log keeps its last rows only.
void AppendSerialLog(int port, SerialDirection direction, std::string_view text)
{
    // At 2000 rows the oldest goes before the new one is added, so the log stays at 2000.
    std::vector<std::string>& log = Host().serial_log;
    if (log.size() > kLastConsoleRow)
        log.erase(log.begin());
    // The value of the direction is itself the character that serves as the mark.
    log.push_back("COM" + std::to_string(port) + " " + static_cast<char>(direction) + " " + std::string(text));
}

void AddSimulationLogLine(std::string_view text)
{
    Host().log.emplace_back(text);
}

void AddWifiLogLine(std::string_view text)
{
    Host().wifi_log.emplace_back(text);
}

void ShowWifiStatus() {}

// Without the milliseconds in front, which depend on the clock.
void AppendNetworkMessage(std::string_view row)
{
    // Cuts up to and including the first space: "123 text" becomes "text". Without a space, npos +
    // 1 wraps to 0 and the row stays whole.
    Host().network_list.emplace_back(row.substr(row.find(' ') + 1));
}

void ShowMqttBrokerStatus() {}

std::string GetTcpReplyText()
{
    return Host().tcp_reply;
}

void SetBrowserStatus(std::string_view text)
{
    Host().browser_status = text;
}

void ShowBrowserExchange(std::string_view raw)
{
    Host().browser_raw = raw;
}

void ShowBrowserPage(std::string_view html, std::string_view)
{
    Host().browser_page = html;
}

// Without the focus no key counts as held, though held_keys keeps its contents for when the focus
// returns. The keys come in ascending order, as the set holds them.
std::vector<int> GetHeldPcKeys()
{
    if (!Host().has_keyboard_focus)
        return {};
    return {Host().held_keys.begin(), Host().held_keys.end()};
}

bool HostHasKeyboardFocus()
{
    return Host().has_keyboard_focus;
}

int GetPcLockStates()
{
    return Host().lock_states;
}

void PumpEvents(int timeout_ms)
{
    Host().HandleEvents(timeout_ms);
}

// ---- The editor and the debugger

std::string GetEditorText()
{
    return Host().editor_text;
}

void ForgetEditorProgram()
{
    Host().editor_text.clear();
    g_ProgramPath.clear();
    ClearVariables();
}

bool LoadProgramText(std::string_view text, const std::string& path)
{
    Host().editor_text = text;
    g_ProgramPath = path;
    return true;
}

// The active run ends before the question is asked, so a cancel keeps the old program but does not
// bring its run back. On success the run or the rescan is only queued: it happens when
// HeadlessHost::Turn reaches its deferred action, not before this returns.
bool LoadNewProgram(std::string_view text, const std::string& path, bool run_after, bool keep_state,
                    std::u16string_view command_line)
{
    EndRunIfActive("Loading a new program");
    if (!ConfirmSaveChanges()) {
        SetInterpreterError("Cancelled: the program in the code window was kept");
        return false;
    }
    LoadProgramText(text, path);
    if (!keep_state)
        ResetDeviceSimulations();
    if (run_after)
        QueueRun(keep_state, command_line);
    else
        QueueDeferredAction(DeferredAction::Rescan);
    return true;
}

void HighlightLine(int line)
{
    Host().highlighted_line = line;
    Host().highlighted_index = 0;
}

// Takes an index into the program's statements and looks up the source line, whereas HighlightLine
// has only a line and sets the index to 0.
void HighlightStatement(int index)
{
    Host().highlighted_line = ProgramLineAt(index).source_line;
    Host().highlighted_index = index;
}

void RebuildRoutineBreakpointMap()
{
    g_AnyBreakpoint = !Host().breakpoints.empty();
}

bool HasBreakpointAt(int line)
{
    return Host().breakpoints.contains(line);
}

void ResumeRun()
{
    ResumeHostRun();
}

bool GetModuleFlag(Module module)
{
    return g_shown_modules.contains(module);
}

void ShowModuleWindow(Module module, bool shown)
{
    if (shown)
        g_shown_modules.insert(module);
    else
        g_shown_modules.erase(module);
}

// ---- What has no meaning without windows

// clang-format off
void PollGamepadKeys() {}
void UpdateConsolePendingLine() {}
bool StopConsoleMonitor(std::string_view) { return true; }
void ShowEngineBadge() {}
bool CheckStopKeys() { return false; }
bool SaveProgramBeforeRun() { return true; }
void FocusCodeEditor() {}
void OpenAutosaveWindow(bool, bool) {}
void RefreshDrivePane() {}
void AdoptProgramFile(const std::string& path)
{
    g_ProgramPath = path;
}
void ShowZeduDeviceWindow() {}
void ShowConsoleWindow(bool) {}
void RevealConsoleWindow() {}
void RebootLoadedFirmware() {}
// Any answer but Cancel lets the caller go on. No dialog is recorded for this question.
bool ConfirmSaveChanges() { return Host().answer_to_questions != DialogAnswer::Cancel; }
void ShowSourceLine(int) {}
void MarkErrorLine(int) {}
void ClearErrorMarks() {}
void MarkFailedLine(int) {}
bool HandleCorePromptCommand(std::string_view) { return false; }
bool OpenCoreFileManager(std::string&) { return false; }
bool EngineHoldsLibrary() { return false; }
CheckPurpose CheckPurposeOfRun(const std::string&) { return CheckPurpose::Simulation; }
// The run goes to the host interpreter whatever the program is, as no other engine is at hand
// here.
void StartRunOnChosenEngine(const std::string& program)
{
    StartHostRun(program, "Engine: Quillon interpreter (no firmware core without the desktop program)");
}
bool IsProgramRunning() { return IsRunActive(); }
void NoteRunChanged() {}
void OnRunEnding(const RunOutcome&) {}
void UpdateRunControls() {}
void RefreshProgramViews() {}
void OnRunRefused() {}
void ResetBreakOnState() {}
int EvaluateBreakOnRows(std::string&) { return -1; }
void SetHitBreakOnRow(int) {}
void AddDeviceLogLine(std::string_view) {}
void PollDisplayTouch() {}
void ShowGpsStatus() {}
DeviceLink& CurrentDeviceLink() { return GetHostDeviceLink(); }
// clang-format on

} // namespace host
