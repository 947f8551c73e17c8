// AUTOSAVE: a program typed or sent to the console, up to Ctrl-Z, F1 or F2.
//
// Whatever ends the text, what still comes after it is read and dropped: a sender that did not mean that end goes on
// sending the program, and its lines must never reach the prompt as commands.

#include <utility>

#include "common/text/ascii.h"
#include "firmware/editions/edition.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/run_state.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/network/network.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/interpreter/detokeniser.h"
#include "firmware/storage/flash/saved_variables.h"
#include "firmware/storage/programs/program_files.h"
#include "firmware/storage/programs/program_store.h"
#include "firmware/storage/programs/program_text_buffer.h"
#include "firmware/system/console/console.h"
#include "firmware/system/console/keys.h"
#include "firmware/system/statement_calls.h"

namespace fw {
namespace {

constexpr int kReserve = 11264;
constexpr uint64_t kPauseUs = 100'000;
// After a Ctrl-Z a sender that means it sends nothing more; one whose program held the byte goes on at once, or after
// the line pause of a sender that types line by line.
constexpr uint64_t kGoesOnUs = 20'000;

// Echoes what arrives. A silent one starts to echo at the first pause, since then it is a person who is typing.
class Echo {
public:
    explicit Echo(bool silent) : silent_(silent) {}

    void Show(char c)
    {
        last_input_us_ = time_us_64();
        const char previous = std::exchange(previous_, c);
        if (silent_ || c == 0 || (c == '\n' && previous == '\r'))
            return;
        if (c == '\r' || c == '\n')
            KXPrintString("\r\n");
        else
            KXputchar(c);
    }

    void Idle()
    {
        if (silent_ && last_input_us_ != 0 && time_us_64() - last_input_us_ > kPauseUs) {
            KXPrintString("Enter ctrl-Z, F1, or F2 to exit\r\n");
            silent_ = false;
        }
    }

private:
    bool silent_;
    char previous_ = 0;
    uint64_t last_input_us_ = 0;
};

bool EndsText(int key)
{
    return key == ControlKey('Z') || key == kKeyF1 || key == kKeyF2 || key == kKeyBreak;
}

// Returns the key that ended the text. The break key arrives as a key here, since the console must still be read up
// to the end of what is being sent.
int ReceiveProgram(ProgramTextBuffer& text, bool silent)
{
    Echo echo(silent);
    for (bool first = true;;) {
        const int key = KXInkey();
        if (EndsText(key))
            return key;
        if (key == kNoKey)
            echo.Idle();
        else if (!std::exchange(first, false) || key != kKeyLineFeed) // the end of the AUTOSAVE line itself
            echo.Show(text.Receive(key));
    }
}

// Reads and drops whatever follows the end of the text, until the console has been silent for a while after the
// last byte; a Ctrl-Z among them shortens that while, as the real end of a sent program. Returns whether anything
// came.
bool DropRest(int end_key)
{
    const auto silence_after = [](int key) { return key == ControlKey('Z') ? kGoesOnUs : kPauseUs; };
    bool went_on = false;
    uint64_t silence_us = silence_after(end_key);
    for (uint64_t since = time_us_64(); time_us_64() - since < silence_us;) {
        const int key = KXInkey();
        if (key == kNoKey)
            continue;
        went_on = true;
        since = time_us_64();
        silence_us = silence_after(key);
    }
    return went_on;
}

void AppendStoredProgram(ProgramTextBuffer& text)
{
    ListedLine listed;
    for (Text line = ProgMemory; *line == kLineStart;) {
        line = llist(listed, line);
        text.Append(listed.data());
        text.Append("\n");
    }
}

} // namespace

// AUTOSAVE [APPEND | C[RUNCH] | N[OECHO]]
void cmd_autosave()
{
    if (CurrentLinePtr)
        StandardError(Err::InvalidInProgram);
    const bool append = checkstring(cmdline, "APPEND");
    const char mode = append || AtStatementEnd(cmdline) ? 0 : common::ToUpper(*cmdline);
    if (mode != 0 && mode != 'C' && mode != 'N')
        SyntaxError();

    ClearProgram(false);
    ProgramTextBuffer text(TakeTextBuffer(kReserve), mode == 'C', ProgramTextBuffer::WhenFull::Drop);
    if (append)
        AppendStoredProgram(text);
    const uint8_t break_key = std::exchange(BreakKey, 0);
    // A break key that came before AUTOSAVE took the console over was sent as part of the text all the same, and
    // the console dropped what came before it.
    const bool broken_already = std::exchange(KXAbort, false);
    const int last_key = broken_already ? kKeyBreak : ReceiveProgram(text, mode == 'N');
    const bool went_on = DropRest(last_key);
    BreakKey = break_key;
    DiscardConsoleInput();
    // The break key, given up by whoever sent the text; one that the text went on after was part of it.
    if (last_key == kKeyBreak && !went_on) {
        KXPrintString("AUTOSAVE cancelled: nothing was stored\r\n");
        return;
    }
    if (text.overflowed())
        StandardError(Err::NotEnoughMemory);
    // The key was part of the program, whose end is lost with what came after it.
    if (went_on)
        error("The text went on after its end: nothing was stored");

    SaveProgramToFlash(text.c_str(), true);
    FlashLoad = 0;
    ClearSavedVars();
    ClearTempMemory();
    if constexpr (kEdition.has_network)
        RestoreTcpServerBuffers();
    if (last_key == kKeyF2)
        do_run(kEmptyText);
}

} // namespace fw
