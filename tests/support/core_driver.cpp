/*
 * Loads a core as a shared library into the test process and works it through its console, as a
 * user at a terminal would. Console output collects in unread_, which Await refills before each
 * check of its condition, and Read and WaitFor take text out of it. Type, Store and Run build on
 * that: they send a line, wait for its echo and then for the prompt, and return what came between.
 * The library handle is global, so one driver at a time can hold a core, and Stop must release it
 * before another Load.
 */
#include "tests/support/core_driver.h"

#include "common/basic/error_report.h"
#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "platform/files.h"

#include <algorithm>
#include <dlfcn.h>
#include <stdexcept>
#include <utility>

namespace test {
namespace {

constexpr std::string_view kPrompt = "> ";
using common::kCtrlC;
using common::kCtrlZ;
using common::kEscape;

void* g_library = nullptr;

// A text shorter than the length is returned whole.
std::string_view Tail(std::string_view text, size_t length)
{
    return text.substr(text.size() - std::min(length, text.size()));
}

// The echo of a long line may be broken into rows, so it ends with the row that holds the line's last character.
size_t EchoLength(std::string_view output, std::string_view line)
{
    // Up to two characters may be skipped before each typed one, which covers a row break: "AB"
    // echoed as "A\nB\n" gives 4. A typed character not found that close is passed over, or it
    // might match far into the answer.
    size_t at = 0;
    for (const char typed : line) {
        const size_t found = output.find(typed, at);
        if (found != output.npos && found - at <= 2)
            at = found + 1;
    }
    const size_t end = output.find('\n', at);
    return end == output.npos ? output.size() : end + 1;
}

} // namespace

// The edition "rp2350" gives x64/corvalis_rp2350_x64.so.
std::filesystem::path CoreLibraryPath(std::string_view edition)
{
    return BuiltProgramFolder() / "x64" / ("corvalis_" + std::string(edition) + "_x64.so");
}

std::string PlainText(std::string_view console)
{
    std::string text;
    for (size_t at = 0; at < console.size(); ++at) {
        // Skips to the letter that ends the sequence, and the outer loop then steps over that
        // letter: of ESC [ 1 m A only "A" is left. A sequence cut off at the end of the text is
        // dropped.
        if (console[at] == kEscape && console.substr(at + 1).starts_with('[')) {
            for (at += 2; at < console.size() && !common::IsLetter(console[at]);)
                ++at;
        } else if (console[at] == kEscape) {
            ++at; // a two-character sequence, such as ESC 7 that saves the cursor
        } else if (console[at] != '\r') {
            text += console[at];
        }
    }
    return text;
}

CoreDriver::CoreDriver(std::string edition, CoreOptions options) : edition_(std::move(edition)), options_(options)
{
    platform::EnsureFolder(DriveA());
    platform::EnsureFolder(DriveB());
    // Stays outside the try block: when it fails because another driver holds a core, Stop would
    // shut down that core.
    Load();
    try {
        if (options_.start)
            Start();
    } catch (...) {
        // No destructor runs for a constructor that throws, so the library would stay loaded and
        // every later Load would fail.
        Stop();
        throw;
    }
}

CoreDriver::~CoreDriver()
{
    Stop();
}

void CoreDriver::Load()
{
    if (g_library)
        throw std::logic_error("a core is loaded already");
    const auto path = options_.library.empty() ? CoreLibraryPath(edition_) : options_.library;
    // RTLD_NOW makes an unresolved function fail here, with a message, and not at its first call.
    g_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!g_library)
        throw std::runtime_error(dlerror());
}

void* CoreDriver::Symbol(const char* name)
{
    void* symbol = g_library ? dlsym(g_library, name) : nullptr;
    if (!symbol)
        throw std::runtime_error(std::string("no loaded core exports ") + name);
    return symbol;
}

std::string CoreDriver::Start()
{
    // The constructor has loaded the library already, but after Stop it has to be loaded again.
    if (!g_library)
        Load();
    QLN(qln_set_rp2350b)(options_.large_package);
    if (QLN(qln_init)(FlashImage().c_str()) != 0)
        throw std::runtime_error(QLN(qln_last_error)());
    QLN(qln_set_drive)(0, DriveA().c_str());
    QLN(qln_set_drive)(1, DriveB().c_str());
    if (QLN(qln_start)() != 0)
        throw std::runtime_error("the core did not start");
    return WaitForPrompt();
}

// Does nothing when no core is loaded, so it can be called twice. The core stops before dlclose,
// which may unmap its code, and output not yet read is lost.
void CoreDriver::Stop()
{
    if (!g_library)
        return;
    QLN(qln_stop)();
    dlclose(std::exchange(g_library, nullptr));
    unread_.clear();
}

std::string CoreDriver::Restart()
{
    Stop();
    return Start();
}

void CoreDriver::Drain()
{
    const auto read = QLN(qln_console_read);
    char block[4096];
    for (int count; (count = read(block, sizeof block)) > 0;)
        unread_.append(block, count);
}

// Drains before each check, so a condition need only look at unread_, and output keeps being taken
// while Send waits. Running out of patience throws, with the end of the console text.
void CoreDriver::Await(const std::function<bool()>& condition, std::string_view what)
{
    const auto drained_and_met = [&] {
        Drain();
        return condition();
    };
    if (!WaitUntil(drained_and_met, patience_))
        throw std::runtime_error("gave up waiting for " + std::string(what) + " on " + edition_ +
                                 "; the console shows:\n" + PlainText(Tail(unread_, 2000)));
}

void CoreDriver::Send(std::string_view bytes)
{
    const auto write_more = [&] {
        // The core may take only part of the bytes; the rest is offered again on the next try.
        bytes.remove_prefix(QLN(qln_console_write)(bytes.data(), bytes.size()));
        return bytes.empty();
    };
    Await(write_more, "the core to take its input");
}

// Returns the raw bytes, escape sequences included, and leaves unread_ empty.
std::string CoreDriver::Read()
{
    Drain();
    return std::exchange(unread_, {});
}

// Returns everything up to and including the text; what follows stays for the next read.
std::string CoreDriver::WaitFor(std::string_view text)
{
    Await([&] { return unread_.find(text) != unread_.npos; }, '"' + std::string(text) + '"');
    std::string taken = unread_.substr(0, unread_.find(text) + text.size());
    unread_.erase(0, taken.size());
    return taken;
}

bool CoreDriver::ShowsPrompt()
{
    // A program can print "> " itself, so the core must also report that it is at the prompt. The
    // check of the text then makes sure that the prompt has arrived.
    if (!QLN(qln_at_prompt)())
        return false;
    Drain();
    return PlainText(Tail(unread_, 64)).ends_with(kPrompt);
}

std::string CoreDriver::WaitForPrompt()
{
    Await([this] { return ShowsPrompt(); }, "the prompt");
    std::string text = PlainText(Read());
    text.resize(text.size() - kPrompt.size());
    return text;
}

std::string CoreDriver::Type(std::string_view line, std::string_view typed_ahead)
{
    // Leftover output is discarded, so that the echo and prompt found below belong to this line.
    Read();
    Send(std::string(line) + '\r' + std::string(typed_ahead));
    // Without this wait, the echo of a line that itself ends in "> " might pass for the next
    // prompt.
    Await([this] { return unread_.find('\n') != unread_.npos; }, "the echo");
    const std::string output = WaitForPrompt();
    return output.substr(EchoLength(output, line));
}

void CoreDriver::Configure(std::initializer_list<std::string_view> lines)
{
    for (const std::string_view line : lines) {
        if (const std::string answer = Type(line); common::FindReportedError(answer))
            throw std::runtime_error(std::string(line) + " was answered with:\n" + answer);
    }
}

// The program is read as the desktop program reads a file and sent as it sends one: in the bytes of a serial line,
// where a character beyond Latin-1 is '?'.
std::string CoreDriver::Store(std::string_view program)
{
    std::u16string text = common::ToUtf16(common::DecodeTextFile(program));
    // This works on UTF-16 units, so a character that needs a surrogate pair becomes two question
    // marks.
    std::ranges::replace_if(text, [](char16_t c) { return c > 0xFF; }, u'?');
    const std::string bytes = common::TextToBytes(text);
    // The text follows once AUTOSAVE has begun, which takes every byte of it as the program's, the break key too.
    Read();
    Send("AUTOSAVE N\r");
    Await([this] { return unread_.find('\n') != unread_.npos; }, "the echo");
    // The last line gets its line end if it lacks one, so that the closing Ctrl-Z does not land on
    // it.
    Send(common::WithLineEnds(bytes, "\r") + (bytes.ends_with('\n') ? "" : "\r") + kCtrlZ);
    const std::string output = WaitForPrompt();
    return output.substr(EchoLength(output, "AUTOSAVE N"));
}

// An error from storing is returned as the output and the program is not run. The input is sent
// right behind RUN.
std::string CoreDriver::Run(std::string_view program, std::string_view input)
{
    if (std::string answer = Store(program); common::FindReportedError(answer))
        return answer;
    return Type("RUN", common::WithLineEnds(input, "\r"));
}

void CoreDriver::Launch(std::string_view program)
{
    if (const std::string answer = Store(program); common::FindReportedError(answer))
        throw std::runtime_error("the program was not stored:\n" + answer);
    // Waits only for the end of RUN's echo, so the program is left running and its output stays
    // unread.
    Send("RUN\r");
    WaitFor("\n");
}

// The result also holds output from before the break that had not been read.
std::string CoreDriver::Break()
{
    Send({&kCtrlC, 1});
    return WaitForPrompt();
}

Frame CoreDriver::FetchFrame()
{
    Frame frame;
    int changes = 0;
    // Any answer but 1 gives an empty frame. The sizes filled in here set the room for the pixels.
    if (QLN(qln_display_info)(&frame.width, &frame.height, &changes) != 1)
        return {};
    frame.pixels.resize(frame.width * frame.height);
    QLN(qln_display_frame)(frame.pixels.data(), frame.pixels.size());
    return frame;
}

} // namespace test
