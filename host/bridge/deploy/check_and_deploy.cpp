// The seven steps of Check and Deploy. Each sets the Result of its row and logs what it did; where the user must act
// a dialog says so. Whatever happens, the port is closed or handed to the Console, and the log file is written.
#include "host/bridge/deploy/check_and_deploy.h"

#include "common/text/ascii.h"
#include "common/text/split.h"
#include "host/bridge/board_choice.h"
#include "host/bridge/deploy/board_writers.h"
#include "host/bridge/deploy/deploy_connection.h"
#include "host/bridge/deploy/deploy_window.h"
#include "host/bridge/frontend.h"
#include "host/bridge/link/monitor.h"
#include "host/devices/models/board_catalogue.h"
#include "host/interpreter/check/checker.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/engine.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/storage/drive_paths.h"
#include "host/interpreter/text/program_document.h"
#include "platform/files.h"
#include "platform/folders.h"

#include <ctime>

namespace host {
namespace {

constexpr std::string_view kTitle = "Quillon - Deploy";

// The values are the row numbers given to SetDeployStepResult, so they follow the window from top
// to bottom and not the order of work: Run() does the save (row 6) before it starts the program
// (row 5).
enum Row { kConnect, kCheck, kConfirm, kWrite, kReadBack, kRun, kSave };

// Empty when no board is selected, which a negative index stands for.
std::string EditionName()
{
    return g_BoardCatalogue.selected >= 0 ? g_BoardCatalogue.boards[g_BoardCatalogue.selected].name : "";
}

const char* MethodName(DeployMethod method)
{
    switch (method) {
    case DeployMethod::Autosave: return "AUTOSAVE";
    case DeployMethod::Zmodem: return "ZMODEM";
    default: return "XMODEM";
    }
}

// LF line ends, no trailing empty lines.
std::string PrepareForBoard(std::string_view text)
{
    // Line ends are converted first, so that trailing empty lines which came as CR LF are plain
    // LFs by the time the loop takes them off: "A\r\nB\r\n\r\n" becomes "A\nB\n\n" and then
    // "A\nB". A last line of spaces stays, since the loop stops at the first character that is not
    // LF.
    std::string prepared = common::WithLineEnds(text, "\n");
    while (prepared.ends_with('\n'))
        prepared.pop_back();
    return prepared;
}

// Serves both as the name sent with ZMODEM and as the name of the file saved on drive A:. The
// folder is left out; a program without a path goes by the fallback name.
std::string ProgramFileName()
{
    const std::string name = std::filesystem::path(g_ProgramPath).filename().string();
    return name.empty() ? "program.bas" : name;
}

// Counts each line end as two bytes: "A\nB" is 3 characters here but 4 bytes. A last line without
// a line end adds none.
size_t BytesWithCrlf(std::string_view text)
{
    return common::WithLineEnds(text, "\r\n").size();
}

std::string Trimmed(std::string_view text)
{
    return std::string(common::Trim(text));
}

// Looks for the word anywhere and in any letter case. That suits the short answers to board
// commands; what a program prints goes through FirstErrorLine instead, which is stricter.
bool ContainsError(std::string_view answer)
{
    return common::LowerCase(answer).find("error") != std::string::npos;
}

// The first error line in what a board printed after RUN ("Error : ..."), or empty when the program did not stop with
// one. A program that prints the word itself ("no errors") is no failure, so the line must begin with it.
std::string FirstErrorLine(std::string_view output)
{
    for (const std::string_view line : common::SplitLines(output)) {
        // Spaces before the word are allowed, because the line is trimmed before its beginning is
        // compared.
        const std::string_view trimmed = common::Trim(line);
        if (trimmed.starts_with("Error :") || trimmed.starts_with("Error:"))
            return std::string(trimmed);
    }
    return {};
}

std::string TimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// The result of the write is dropped on purpose: a log that can't be written changes nothing in
// the outcome of the deploy.
void WriteDeployLog()
{
    EnsureFlashFolder();
    (void)platform::WriteFileAtomically(platform::SettingsFolder() / "deploy_log.txt", g_DeployLog);
}

// One deploy from start to end, used once. Each step leaves in the fields what later steps need:
// Connect the board's name and version, Check the text to send, ReadBack the differences that
// decide on saving and running. The open link itself lives in g_TransferPort, where the transfer
// functions find it.
class DeployRun {
public:
    void Run()
    {
        // Start() refuses before it has stopped the console or opened a port, so there is nothing
        // for End() to put back.
        if (!Start())
            return;
        // The chain stops at the first step that returns false, and End() still runs after it.
        // Once the program is written, a poor read-back doesn't end the run here: Save() and
        // StartProgram() look at differences_ themselves and fill their rows with the reason. Only
        // a dead line skips them. Saving comes first because its commands wait for the > prompt,
        // which a running program need not give.
        if (Connect() && Check() && Confirm() && Write()) {
            ReadBack();
            if (!LineLost())
                Save();
            if (!LineLost())
                StartProgram();
            Report();
        }
        End();
    }

private:
    bool Start()
    {
        if (CurrentRun().IsActive()) {
            SetStatusText("Stop the program before deploying it");
            ShowMessageDialog(kTitle, "Stop the program in Quillon first.");
            return false;
        }
        // Device paths keep their letter case; only the core's name is known in any case.
        port_ = ChosenDeployPort();
        // Brings the core's name to one spelling, so that the log, the dialogs and the link all
        // get the same one.
        if (IsCorePortName(port_))
            port_ = kCorePortName;
        if (port_.empty()) {
            ShowMessageDialog(kTitle, "Choose the Zedu's serial port first.");
            return false;
        }
        g_DeployPortName = port_;
        // The console gives up its link whichever port it was watching. The name is noted before
        // the monitor stops, while the link can still be asked for it, and End() uses it to reopen
        // the console.
        if (IsMonitorOpen()) {
            monitored_port_ = MonitoredLink()->PortName();
            StopConsoleMonitor("lent to Check and Deploy");
        }

        ReadDeployControls();
        // The run works from its own copy, so a later change to g_DeploySettings doesn't alter a
        // deploy halfway.
        settings_ = g_DeploySettings;
        // Must be cleared before the first wait: a flag left over from an earlier run would make
        // TransferStopped() true and end every wait at once.
        g_TransferCancel = false;
        // Comes before the first log line, because it empties the log and sets the zero of its
        // time stamps.
        StartDeployLog();
        ResetDeploySteps();
        EnableTransferControls(true);
        AddDeployLogLine("Quillon Ver 1.2a Check and Deploy, " + TimeStamp());
        AddDeployLogLine("Port " + port_ + ", method " + MethodName(settings_.method) +
                         (settings_.crunch ? ", CRUNCH" : "") + ", Quillon hardware " + EditionName());
        return true;
    }

    // Opens the link, brings the board to its prompt and asks what it is. From here until End() a
    // filled g_TransferPort also tells RunCheckAndDeploy that a deploy is going on.
    bool Connect()
    {
        SetDeployStepResult(kConnect, "opening " + port_ + " ...");
        std::string why;
        g_TransferPort = OpenBoardLink(port_, why);
        if (!g_TransferPort) {
            AddDeployLogLine("Could not open " + port_ + (why.empty() ? "" : " (" + why + ")"));
            SetDeployStepResult(kConnect, "FAILED: could not open " + port_);
            ShowMessageDialog(kTitle, "Could not open " + port_ + (why.empty() ? "" : " (" + why + ")") +
                                          ".\n\nIs another program (a terminal program such as minicom, screen or "
                                          "picocom, or a serial monitor) using it? Are you allowed to open it "
                                          "(the dialout group)?");
            return false;
        }
        AddDeployLogLine("Opened " + port_ + " (115200 8N1, DTR and RTS on)");
        // Takes in what the board may print when the port opens, so that it stands in the log
        // ahead of the answer to Ctrl+C.
        ReadTransferFor(300);
        if (!BreakToPrompt()) {
            // A dead line also gives no prompt. LineLost() has then filled the row and shown its
            // own dialog, so the message about a missing prompt is left out.
            if (LineLost())
                return false;
            SetDeployStepResult(kConnect, "FAILED: no > prompt from the Zedu");
            ShowMessageDialog(kTitle, "The Zedu on " + port_ +
                                          " didn't give its > prompt after Ctrl+C.\n\nIs it the right port? Is the "
                                          "Zedu's editor open, or is it waiting at a pause?\nThe log shows what came "
                                          "back.");
            return false;
        }
        device_ = Trimmed(SendBoardCommand("PRINT KX.DEVICE$", 3000));
        version_ = Trimmed(SendBoardCommand("PRINT KX.VER", 3000));
        AddDeployLogLine("The Zedu says: KX.DEVICE$ = " + device_ + ", KX.VER = " + version_);
        if (settings_.option_list) {
            const std::string answer = SendBoardCommand("OPTION LIST", 4000);
            AddDeployLogLine("OPTION LIST on the Zedu:");
            for (const std::string& line : common::Split(answer, '\n')) {
                if (!common::Trim(line).empty())
                    AddDeployLogLine("  " + line);
            }
        }
        // The line is tested first: on a dead line the answers above may be empty, and Identify()
        // would take them for a hardware mismatch.
        return !LineLost() && Identify();
    }

    // True means carry on, either because the hardware matches or because the user accepts the
    // difference. When the user carries on without changing Quillon's board, the row keeps its
    // MISMATCH text.
    bool Identify()
    {
        const std::string mismatch = DescribeBoardMismatch(device_);
        if (mismatch.empty()) {
            SetDeployStepResult(kConnect, "OK: " + device_ + ", Kestrel " + version_);
            return true;
        }
        SetDeployStepResult(kConnect, "MISMATCH: " + device_ + " " + version_);
        AddDeployLogLine("Hardware mismatch: " + mismatch);
        const std::string edition = EditionName();
        const std::string text = "The Zedu doesn't match Quillon's hardware:\n\nZedu: " + device_ + " (Kestrel " +
                                 version_ + ")\nQuillon: " + edition + "\n\n" + mismatch;
        // Switching is offered only when the reported name leads to a board in the catalogue and
        // that board isn't the selected one. With no such board (a negative index), or the same
        // one, there is nothing to switch to and the question is a plain Yes or No.
        const int board = FindBoardForFirmwareName(device_, "");
        if (board >= 0 && !common::EqualsIgnoringCase(g_BoardCatalogue.boards[board].name, edition)) {
            const std::string offered = g_BoardCatalogue.boards[board].name;
            const DialogAnswer answer = ShowMessageDialog(
                kTitle,
                text + ".\n\nYes: set Quillon to " + offered + " and carry on\nNo: carry on as Quillon is\nCancel: stop",
                DialogButtons::YesNoCancel);
            if (answer == DialogAnswer::Yes) {
                // This happens before Check(), so the program is checked with the newly selected
                // board in place.
                SelectBoardByIndex(board);
                AddDeployLogLine("Quillon set to " + EditionName() + " (from KX.DEVICE$)");
                SetDeployStepResult(kConnect, "OK: " + device_ + ", Kestrel " + version_ + " (Quillon set to " +
                                                  EditionName() + ")");
                return true;
            }
            if (answer == DialogAnswer::No) {
                AddDeployLogLine("Carrying on with Quillon set to " + edition);
                return true;
            }
        } else if (ShowMessageDialog(kTitle, text + ".\n\nCarry on anyway?", DialogButtons::YesNo) ==
                   DialogAnswer::Yes) {
            return true;
        }
        // Reached from both dialogs by any answer that doesn't carry on.
        AddDeployLogLine("Stopped: hardware mismatch");
        return false;
    }

    // Stops the deploy when the program has problems or is empty, before anything is written. It
    // also fixes text_, which Write() sends and ReadBack() compares, so a later edit in the code
    // window can't make the two differ.
    bool Check()
    {
        SetDeployStepResult(kCheck, "checking ...");
        RescanProgram();
        const int problems = CheckWholeProgram(CheckPurpose::Deployment);
        if (problems > 0) {
            SetDeployStepResult(kCheck, "FAILED: " + std::to_string(problems) + " problem(s), marked in the code");
            AddDeployLogLine("Check found " + std::to_string(problems) + " problem(s): nothing was sent");
            ShowCheckReport(false);
            return false;
        }
        text_ = PrepareForBoard(GetEditorText());
        // The last line has no line end, hence the one more: "A\nB" has one LF and two lines. An
        // empty text would count as one line, but the next test refuses it.
        lines_ = static_cast<int>(std::ranges::count(text_, '\n')) + 1;
        if (common::Trim(text_).empty()) {
            SetDeployStepResult(kCheck, "FAILED: the code window is empty");
            return false;
        }
        SetDeployStepResult(kCheck, "OK: no problems (" + std::to_string(lines_) + " lines, " +
                                        std::to_string(BytesWithCrlf(text_)) + " bytes)");
        AddDeployLogLine("Check: no problems, " + std::to_string(lines_) + " lines");
        return true;
    }

    // The last step before the board's program is touched; so far it has had only Ctrl+C, CR and
    // questions. Any answer but Yes ends the deploy.
    bool Confirm()
    {
        std::string question = "This replaces the program in the Zedu's memory.";
        // The same test as in WriteLibrary(), so the question mentions the LIBRARY only when one
        // will be sent.
        if (settings_.library && !common::Trim(g_LibraryText).empty())
            question += "\nThe Zedu's LIBRARY is replaced with Quillon's first.";
        if (settings_.crunch)
            question += "\nIt is CRUNCHed: no comments, blank lines or spare spaces on the Zedu.";
        const std::string text = "Code good, deploy now?\n\n" + std::to_string(lines_) + " lines to " + device_ +
                                 " (Kestrel " + version_ + ") on " + port_ + ".\n" + question;
        if (ShowMessageDialog(kTitle, text, DialogButtons::YesNo) != DialogAnswer::Yes) {
            SetDeployStepResult(kConfirm, "cancelled");
            AddDeployLogLine("Not deployed: cancelled at the question");
            return false;
        }
        SetDeployStepResult(kConfirm, "OK");
        // Set here because Write() itself fills the row only when it has finished, or when it
        // sends a LIBRARY.
        SetDeployStepResult(kWrite, "sending ...");
        return true;
    }

    // Sends the LIBRARY as well as the program, so both go over by the method chosen for the run.
    bool WriteText(std::string_view text, bool crunch)
    {
        switch (settings_.method) {
        case DeployMethod::Autosave: return WriteByAutosave(text, crunch, settings_.line_delay_ms);
        case DeployMethod::Zmodem: return SendByZmodem(text, crunch, ProgramFileName());
        default: return SendByXmodem(text, crunch);
        }
    }

    // The LIBRARY travels as an ordinary program and is then stored by LIBRARY SAVE. It therefore
    // has to go before the real program, which takes its place in the board's memory.
    bool WriteLibrary()
    {
        // Nothing to send counts as success, and the board's own LIBRARY is left alone, since
        // LIBRARY DELETE comes after this return.
        if (common::Trim(g_LibraryText).empty()) {
            AddDeployLogLine("LIBRARY: Quillon has no library, so none was sent");
            return true;
        }
        SetDeployStepResult(kWrite, "LIBRARY: sending ...");
        AddDeployLogLine("LIBRARY DELETE: " + Trimmed(SendBoardCommand("LIBRARY DELETE", 8000)));
        // The LIBRARY goes over uncrunched, whatever the setting for the program says.
        bool written = WriteText(PrepareForBoard(g_LibraryText), false);
        if (written) {
            const std::string answer = Trimmed(SendBoardCommand("LIBRARY SAVE", 15'000));
            AddDeployLogLine("LIBRARY SAVE: " + answer);
            // Silence isn't success: the answer must be free of errors and the prompt must have
            // come back within the 15 seconds.
            written = !ContainsError(answer) && !g_CaptureTimedOut;
        }
        if (!written) {
            if (LineLost())
                return false;
            SetDeployStepResult(kWrite, "FAILED: the LIBRARY didn't go over (see the log)");
            AddDeployLogLine("LIBRARY failed: the program was not sent");
            BreakToPrompt();
            ShowMessageDialog(kTitle, "Sending the LIBRARY failed. The log shows what happened.");
            return false;
        }
        AddDeployLogLine("LIBRARY sent and saved");
        return true;
    }

    bool Write()
    {
        // From here a dead line is reported in this row. Check() and Confirm() don't use the line,
        // so they leave current_row_ as it is.
        current_row_ = kWrite;
        if (settings_.library && !WriteLibrary())
            return false;
        if (!WriteText(text_, settings_.crunch)) {
            if (LineLost())
                return false;
            SetDeployStepResult(kWrite, "FAILED (see the log)");
            AddDeployLogLine("Write failed");
            // A transfer that broke off can leave the board waiting for more, so it is called back
            // to its prompt before the dialog opens.
            BreakToPrompt();
            ShowMessageDialog(kTitle, std::string("Writing the program failed. The log shows what happened.") +
                                          (settings_.method == DeployMethod::Autosave
                                               ? ""
                                               : "\n\nYou could try the AUTOSAVE method instead."));
            return false;
        }
        SetDeployStepResult(kWrite, "OK");
        return true;
    }

    // Leaves its verdict in differences_: 0 when all lines match, the number of differing lines,
    // or -1 when no listing came. Any value but 0 keeps Save() and StartProgram() from acting.
    // Without verification it stays 0, so both go ahead unchecked.
    void ReadBack()
    {
        if (!settings_.verify) {
            SetDeployStepResult(kReadBack, "skipped");
            return;
        }
        current_row_ = kReadBack;
        SetDeployStepResult(kReadBack, "LIST ALL ...");
        int matches = 0;
        differences_ = CompareByListAll(text_, matches, settings_.crunch);
        if (differences_ < 0)
            SetDeployStepResult(kReadBack, "FAILED: no listing came back");
        else if (differences_ == 0)
            SetDeployStepResult(kReadBack, "OK: all " + std::to_string(matches) + " lines match");
        else
            SetDeployStepResult(kReadBack, std::to_string(differences_) + " line(s) differ, " +
                                               std::to_string(matches) + " match (see the log)");
    }

    // Flash slot or drive A:, before RUN, and only when the board holds what was sent.
    void Save()
    {
        current_row_ = kSave;
        // 0 means don't save, 1 to 3 are FLASH slots, and anything above 3 means drive A:.
        const int slot = settings_.save_to;
        if (slot == 0) {
            SetDeployStepResult(kSave, "not asked for");
            return;
        }
        if (differences_ != 0) {
            SetDeployStepResult(kSave, "not saved: the read-back didn't match");
            return;
        }
        if (slot <= 3) {
            const std::string answer = Trimmed(SendBoardCommand("FLASH OVERWRITE " + std::to_string(slot), 8000));
            AddDeployLogLine("FLASH OVERWRITE " + std::to_string(slot) + ": " + answer);
            SetDeployStepResult(kSave, Failed(answer) ? "FAILED: " + Failure(answer)
                                                      : "OK: saved in FLASH slot " + std::to_string(slot));
            return;
        }
        // A name like a"b.bas would give SAVE "a"b.bas", where the string ends after the a. The
        // cast to unsigned char keeps bytes above 127 from being taken for control characters
        // where char is signed.
        const std::string name = ProgramFileName();
        // The name goes between quotes into a command line: one that could end it early is refused.
        if (std::ranges::any_of(name, [](char c) { return c == '"' || static_cast<unsigned char>(c) < 32; })) {
            AddDeployLogLine("SAVE refused: the file name holds a quote or a control character");
            SetDeployStepResult(kSave, "FAILED: the file name holds a quote or a control character");
            return;
        }
        std::string answer = SendBoardCommand("DRIVE \"A:\"", 3000);
        // SendBoardCommand sets g_CaptureTimedOut anew each time, so the outcome of DRIVE is kept
        // aside and joined with that of SAVE. The two answers are joined as well, so an error in
        // either one fails the save.
        const bool drive_timed_out = g_CaptureTimedOut;
        answer = Trimmed(answer + SendBoardCommand("SAVE \"" + name + "\"", 8000));
        g_CaptureTimedOut = g_CaptureTimedOut || drive_timed_out;
        AddDeployLogLine("SAVE \"" + name + "\" on A: " + answer);
        SetDeployStepResult(kSave, Failed(answer) ? "FAILED: " + Failure(answer) : "OK: saved as A:/" + name);
    }

    // A save that timed out or was cancelled never said "error", but did not happen either.
    bool Failed(std::string_view answer) const { return ContainsError(answer) || g_CaptureTimedOut || g_TransferCancel; }
    // Meant for an answer that Failed() has turned down. The board's own words come first, then
    // Cancel; what remains is the timeout.
    std::string Failure(std::string_view answer) const
    {
        if (!answer.empty() && ContainsError(answer))
            return std::string(answer);
        return g_TransferCancel ? "cancelled" : "no > prompt came back in time";
    }

    // Sends RUN without SendBoardCommand, which would wait for a prompt that a running program
    // doesn't give. It listens for 1.5 seconds instead; an error that comes later isn't seen here.
    void StartProgram()
    {
        if (!settings_.run) {
            SetDeployStepResult(kRun, "not asked for");
            return;
        }
        if (differences_ != 0) {
            SetDeployStepResult(kRun, "not started: the read-back didn't match");
            return;
        }
        current_row_ = kRun;
        // Cleared so that first_output_ holds only what came after RUN.
        g_TransferRxText.clear();
        SendTransferText("RUN\r");
        ReadTransferFor(1500);
        first_output_ = g_TransferRxText;
        // Set even when an error line came back, so that End() gives the port to the console in
        // that case too.
        running_ = true;
        run_error_ = FirstErrorLine(first_output_);
        if (!run_error_.empty()) {
            SetDeployStepResult(kRun, "FAILED: " + run_error_);
            AddDeployLogLine("RUN failed: " + run_error_);
        } else {
            SetDeployStepResult(kRun, "started: watch it in the console (Monitor real-world device)");
        }
    }

    // Says so where the line went dead, in the row of that step and in a dialog. True when it has.
    bool LineLost()
    {
        // Once reported, a loss stays true for the rest of the run without a second dialog, so
        // callers may ask as often as they like. With a live line and nothing reported, the
        // returned field is false.
        if (!TransferLineLost() || line_loss_reported_)
            return line_loss_reported_;
        line_loss_reported_ = true;
        SetDeployStepResult(current_row_, "FAILED: the line to the Zedu went dead");
        SetStatusText("Check and Deploy: the line to the Zedu on " + port_ + " went dead");
        AddDeployLogLine("Stopped: the line went dead");
        ShowMessageDialog(kTitle, "The line to the Zedu on " + port_ +
                                      " went dead.\n\nIs its cable still in? Was it reset into BOOTSEL mode?\nThe log "
                                      "shows what had come back.");
        return true;
    }

    void Report()
    {
        if (LineLost())
            return;
        // Goes before the RUN error because a program that differs wasn't started and has none.
        if (differences_ != 0) {
            SetStatusText("Deployed to " + port_ + ", but the read-back differs: see the Deploy log");
            AddDeployLogLine("Deployed, but the read-back differs");
        } else if (!run_error_.empty()) {
            SetStatusText("Deployed to " + device_ + " on " + port_ + ", but RUN stopped: " + run_error_);
            AddDeployLogLine("Deployed, but RUN stopped with an error");
        } else {
            SetStatusText("Deployed to " + device_ + " on " + port_);
            AddDeployLogLine("Deployed");
        }
    }

    // Runs after every deploy that got past Start(), whether it succeeded or not. It hands over or
    // closes the link, restores the console, and writes the log last so that its own lines are in
    // it.
    void End()
    {
        FlushRxLogLine();
        if (g_TransferPort && running_ && !g_TransferCancel) {
            AddDeployLogLine("Handing " + port_ + " to the console (Monitor real-world device)");
            OpenBoardMonitor(std::move(g_TransferPort));
            // This output was read before the console had the link, so it is passed on here or the
            // console would miss it.
            if (IsMonitorOpen())
                ConsumeTerminalText(first_output_);
        } else if (g_TransferPort) {
            g_TransferPort.reset();
            AddDeployLogLine("Closed " + port_);
        }
        // The Console goes back to what it showed, which need not be the port of the deploy.
        if (!monitored_port_.empty() && !IsMonitorOpen()) {
            // Only reached when the console isn't open by now. After a successful hand-over it
            // stays with the deployed board instead.
            if (IsCorePortName(monitored_port_))
                OpenCoreConsole();
            else
                OpenBoardMonitorOnPort(monitored_port_);
        }
        if (g_TransferCancel)
            AddDeployLogLine("(Cancel was pressed)");
        WriteDeployLog();
        EnableTransferControls(false);
    }

    DeploySettings settings_;
    std::string port_;
    std::string device_;
    std::string version_;
    std::string text_;
    int lines_ = 0;
    // Starts at 0, which also stands for "not compared"; see ReadBack().
    int differences_ = 0;
    std::string monitored_port_; // by the Console before the deploy; empty when none
    int current_row_ = kConnect;
    bool line_loss_reported_ = false;
    bool running_ = false;
    std::string first_output_;
    std::string run_error_; // the board's error line when the program stopped with one soon after RUN
};

} // namespace

void RunCheckAndDeploy()
{
    // The link is set in Connect() and given up in End(), so a filled pointer means that a deploy
    // is still under way.
    if (g_TransferPort)
        return; // one at a time
    DeployRun().Run();
}

} // namespace host
