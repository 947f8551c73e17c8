// MEMORY SHARE: two boards sharing memory over PIO. No second board is wired to the simulated one, so the statement
// checks its arguments and then waits on itself, as a real board with nothing connected would, until it is stopped.
#include "host/interpreter/core/memory/memory_share.h"

#include "host/devices/models/board.h"
#include "host/devices/models/frontend.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/hardware/pins/pin_argument.h"

#include <cmath>

namespace host {
namespace {

constexpr int kHighestGp = 29;
// How long the statement waits before it runs again.
constexpr int64_t kRecheckMs = 50;
constexpr std::string_view kUsage = "Use MEMORY SHARE HOST | CLIENT ... or MEMORY SHARE STOP [HOST | CLIENT]";
constexpr std::string_view kHostUsage =
    "Use MEMORY SHARE HOST pio, sm, data_pin, clock_pin, address, count [, clkdiv [, bus_width]]";
constexpr std::string_view kClientUsage =
    "Use MEMORY SHARE CLIENT pio, sm, data_pin, clock_pin, address, count [, bus_width]";

struct ShareState {
    bool host_active = false;
    bool client_active = false;
    // Set once the log has told why the program waits; without it every repeat would add the same
    // line.
    bool explained = false;
};

ShareState g_share;

// Clears the flags at the start of a run, so each run explains its wait once.
const RunReset kReset{[] { g_share = {}; }, ResetTime::RunStart};

void StopSharing()
{
    // HOST or CLIENT ends only that side; STOP alone ends both.
    if (AcceptKeyword("HOST"))
        g_share.host_active = false;
    else if (AcceptKeyword("CLIENT"))
        g_share.client_active = false;
    else
        g_share.host_active = g_share.client_active = false;
    ReportLeftoverText();
}

// The initial divider and bus width are the values used when the statement leaves them out.
struct ShareLink {
    int data_pin = 0;
    int clock_pin = 0;
    int64_t count = 0;
    double clock_divider = 10;
    int64_t bus_width = 8;
};

// The arguments after HOST or CLIENT; false after an error.
bool ParseLink(bool host, ShareLink& link)
{
    const std::string_view usage = host ? kHostUsage : kClientUsage;
    // The PIO number, and below it the state machine, are evaluated only for their range check and
    // errors; the values are dropped.
    EvalIntInRange(0, g_Board.rp2350 ? 2 : 1);
    if (ErrorPending() || !ExpectCommaOrError(usage))
        return false;
    EvalIntInRange(0, 3);
    if (ErrorPending() || !ExpectCommaOrError(usage))
        return false;
    // A negative pin signals a failed argument.
    link.data_pin = ParsePinArgument();
    if (link.data_pin < 0 || !ExpectCommaOrError(usage))
        return false;
    link.clock_pin = ParsePinArgument();
    if (link.clock_pin < 0 || !ExpectCommaOrError(usage))
        return false;
    EvalNumber(); // the address: nothing is transferred
    if (ErrorPending() || !ExpectCommaOrError(usage))
        return false;
    // Rounds to the nearest integer, halves away from zero, before CheckLink tests for a multiple
    // of 4.
    link.count = std::llround(EvalNumber());
    if (ErrorPending())
        return false;
    // HOST has two optional arguments and CLIENT only the bus width. HOST may leave the divider
    // blank: ", , 4" after the count keeps the divider at 10 and sets a width of 4.
    if (AcceptText(",")) {
        if (host) {
            if (PeekChar() != ',' && !AtStatementEnd())
                link.clock_divider = EvalNumber();
            if (!ErrorPending() && AcceptText(","))
                link.bus_width = EvalIntInRange(4, 8);
        } else {
            // The range admits 5 to 7 as well; CheckLink narrows it to 4 or 8 with its own
            // message.
            link.bus_width = EvalIntInRange(4, 8);
        }
    }
    return !ErrorPending() && ExpectStatementEnd();
}

bool CheckLink(bool host, const ShareLink& link)
{
    // The data lines are consecutive: data pin 2 with width 8 takes GP2 to GP9, so the clock must
    // lie below 2 or above 9. The checks below stop at the first failure, so one message is
    // raised.
    const int last_data_pin = link.data_pin + int(link.bus_width) - 1;
    return Require(link.count >= 1 && link.count % 4 == 0, "Count must be > 0 and multiple of 4") &&
           Require(!host || link.clock_divider >= 3, "Clock divider must be >= 3") &&
           Require(link.bus_width == 4 || link.bus_width == 8, "Bus width must be 4 or 8") &&
           Require(last_data_pin <= kHighestGp,
                   "Need " + std::to_string(link.bus_width) + " consecutive GPIOs from data pin") &&
           Require(link.clock_pin < link.data_pin || link.clock_pin > last_data_pin, "Clock pin overlaps data pins");
}

void Share(bool host)
{
    // A fresh link for every execution, since a repeated statement parses its arguments again.
    ShareLink link;
    if (!ParseLink(host, link) || !CheckLink(host, link))
        return;
    (host ? g_share.host_active : g_share.client_active) = true;
    if (!g_share.explained) {
        g_share.explained = true;
        const int last_data_pin = link.data_pin + int(link.bus_width) - 1;
        AddSimulationLogLine(std::string("MEMORY SHARE ") + (host ? "HOST" : "CLIENT") +
                             ": waiting for the other Zedu on data GP" + std::to_string(link.data_pin) + "-GP" +
                             std::to_string(last_data_pin) + ", clock GP" + std::to_string(link.clock_pin) +
                             ". Quillon has no second Zedu wired to them, so it waits as a real Zedu with nothing "
                             "connected would (Ctrl-C stops it)");
    }
    SetStatusText("MEMORY SHARE: waiting for the other Zedu (nothing is wired to it in Quillon) - Ctrl-C to stop");
    // Has the statement run again after the pause instead of blocking here, so the interpreter can
    // still react to a stop.
    RepeatStatementAfter(kRecheckMs);
}

} // namespace

void StmtMemoryShare()
{
    // STOP is looked for first because it takes its own HOST or CLIENT after it.
    if (AcceptKeyword("STOP"))
        return StopSharing();
    if (AcceptKeyword("HOST"))
        return Share(true);
    if (AcceptKeyword("CLIENT"))
        return Share(false);
    SetInterpreterError(kUsage);
}

} // namespace host
