// AUTOSAVE: a program typed or sent to the console, up to Ctrl-Z, F1 or F2.

#include <utility>

#include "common/text/ascii.h"
#include "firmware/editions/edition.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/run_state.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/network/network.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/statements/flow/run_control.h"
#include "firmware/statements/listing/detokeniser.h"
#include "firmware/storage/flash/saved_variables.h"
#include "firmware/storage/programs/program_files.h"
#include "firmware/storage/programs/program_store.h"
#include "firmware/storage/programs/program_text_buffer.h"
#include "firmware/system/console/console.h"
#include "firmware/system/console/keys.h"

namespace fw {
namespace {

constexpr int kReserve = 11264;
constexpr uint64_t kPauseUs = 100'000;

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

// Returns the key that ended the text.
int ReceiveProgram(ProgramTextBuffer& text, bool silent)
{
    Echo echo(silent);
    for (bool first = true;;) {
        const int key = KXInkey();
        if (key == ControlKey('Z') || key == kKeyF1 || key == kKeyF2)
            return key;
        if (key == kNoKey)
            echo.Idle();
        else if (!std::exchange(first, false) || key != kKeyLineFeed) // the end of the AUTOSAVE line itself
            echo.Show(text.Receive(key));
    }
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
    const int last_key = ReceiveProgram(text, mode == 'N');
    DiscardConsoleInput();
    if (text.overflowed())
        StandardError(Err::NotEnoughMemory);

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
