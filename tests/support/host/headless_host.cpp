/*
 * Runs the host interpreter on the caller's thread, one turn at a time. The constructor points
 * settings, drives and board at a temporary folder; Start then begins a run, and Settle repeats
 * Turn until nothing more can happen without the test. The frontend functions find the current
 * host through Current(), so it must outlive the run. Type bypasses this loop and executes its
 * line at once.
 */
#include "tests/support/host/headless_host.h"

#include "common/text/encoding.h"

#include "host/devices/models/board_catalogue.h"
#include "host/devices/models/drive_folders.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/run/deferred.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/statements/dispatcher.h"
#include "host/interpreter/hardware/watchdog.h"
#include "host/interpreter/storage/slots.h"
#include "platform/folders.h"
#include "tests/support/build_info.h"

#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace test {
namespace {

HeadlessHost* g_current = nullptr;

} // namespace

HeadlessHost::HeadlessHost(std::string_view board)
{
    // Comes first, so that frontend functions called during the setup below already find this
    // host.
    g_current = this;
    setenv("XDG_CONFIG_HOME", (folder_ / "settings").c_str(), 1);
    std::filesystem::create_directory_symlink(SourceFolder() / "commands", folder_ / "commands");
    platform::SetProgramFolder(folder_.Path());
    host::UseDriveFolder(host::kDriveA, "");
    host::UseDriveFolder(host::kDriveB, "");
    host::LoadLibraryFile();

    host::ReadBoardCatalogue();
    if (host::g_BoardCatalogue.Find(board) < 0)
        throw std::runtime_error("There is no board " + std::string(board));
    host::MakeBoardCurrent(board);
    host::ForgetCompiledStatements();
    host::g_ForceHostInterpreter = true;
}

HeadlessHost::~HeadlessHost()
{
    // The run ends while Current() still works, since ending it may reach the frontend.
    host::EndRunIfActive("Stopped");
    g_current = nullptr;
}

HeadlessHost& HeadlessHost::Current()
{
    return *g_current;
}

void HeadlessHost::Start(std::string_view program)
{
    editor_text = program;
    host::RunProgram();
}

bool HeadlessHost::AnswerInput()
{
    const std::optional<std::string> answer = answer_input ? answer_input() : std::nullopt;
    if (answer) {
        // The last row must still be the prompt here, for it is overwritten with the prompt and
        // the answer.
        console.back() = host::GetInputPromptLine() + *answer;
        host::AnswerConsoleInput(*answer);
    }
    return answer.has_value();
}

void HeadlessHost::HandleEvents(int64_t timeout_ms)
{
    // Runs before the check for input, so a test can supply an answer that is used in the same
    // call.
    if (on_events)
        on_events();
    if (host::g_RunState == host::RunState::WaitingForInput && !host::g_DebugPaused && AnswerInput())
        return;
    if (timeout_ms > 0 && host::IsRunActive())
        platform::SleepMilliseconds(timeout_ms);
}

void HeadlessHost::Turn()
{
    // A sleeping program gets a wait of 1 ms per turn, which also moves on a clock that advances
    // by sleeping. Otherwise the turn does not wait.
    HandleEvents(host::g_RunState == host::RunState::Sleeping ? 1 : 0);
    host::CheckWatchdog();
    host::RunInterpreterSlice();
    host::RunDeferredAction();
}

void HeadlessHost::Settle()
{
    // A deferred action counts even when no run is active, so a queued restart is carried out
    // before this returns.
    while (host::HasDeferredAction() || (host::IsRunActive() && !host::g_DebugPaused)) {
        if (host::g_RunState == host::RunState::WaitingForInput && !AnswerInput())
            return;
        Turn();
    }
}

std::string HeadlessHost::Run(std::string_view program)
{
    Start(program);
    Settle();
    return Output();
}

std::string HeadlessHost::Type(std::string_view line)
{
    // The line must execute as a prompt command even if a program is under way, so the flag is put
    // back afterwards.
    const bool was_at_prompt = std::exchange(host::g_AtCommandPrompt, true);
    host::ClearInterpreterError();
    host::ExecuteStatement(common::ToUtf16(line));
    host::g_AtCommandPrompt = was_at_prompt;
    // Copied before the error is cleared, which keeps it from showing up in later statements.
    const std::string message = host::ErrorPending() ? host::g_InterpError.message : "";
    host::ClearInterpreterError();
    return message;
}

std::string HeadlessHost::Output() const
{
    std::string output;
    for (const std::string& row : console) {
        if (!row.starts_with("[Quillon] Engine: "))
            output += row + "\n";
    }
    return output;
}

std::filesystem::path HeadlessHost::DriveA() const
{
    return host::g_DriveFolders[host::kDriveA].folder;
}

std::filesystem::path HeadlessHost::DriveB() const
{
    return host::g_DriveFolders[host::kDriveB].folder;
}

} // namespace test
