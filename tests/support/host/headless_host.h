// The host interpreter without windows: a frontend that keeps in plain fields what the desktop program would show.
// Only one may exist at a time, and it has its own settings, flash folder and drives.
#pragma once

#include "host/interpreter/frontend.h"
#include "platform/clock.h"
#include "tests/support/temporary_folder.h"

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace test {

inline constexpr std::string_view kDefaultBoard = "CorvalisRP2350";

// Time that passes only when somebody sleeps, or by a set amount at each reading.
class FakeClock : public platform::Clock {
public:
    FakeClock() { platform::UseClock(this); }
    ~FakeClock() override { platform::UseClock(nullptr); }

    int64_t Now() override { return (microseconds_ += microseconds_per_reading) / 1000; }
    void Sleep(int64_t milliseconds) override { microseconds_ += milliseconds * 1000; }

    int64_t microseconds_per_reading = 1;

private:
    int64_t microseconds_ = 1'000'000;
};

class HeadlessHost {
public:
    struct Dialog {
        std::string title;
        std::string text;
    };

    // Throws when there is no such board.
    explicit HeadlessHost(std::string_view board = kDefaultBoard);
    ~HeadlessHost();

    static HeadlessHost& Current();

    // Puts the program in the editor and presses Run.
    void Start(std::string_view program);

    // One turn of the main loop.
    void Turn();

    // Turns until the run has ended, with its restarts, or is paused, or waits for an INPUT that has no answer.
    void Settle();

    // Start and Settle. The result is Output().
    std::string Run(std::string_view program);

    // Carries out one line as at the prompt and gives the error that it reports, or nothing.
    static std::string Type(std::string_view line);

    // The console's rows, each with a line end, but without the line that names the engine.
    std::string Output() const;

    std::filesystem::path DriveA() const;
    std::filesystem::path DriveB() const;

    // What the user has set up.
    std::string editor_text;
    std::set<int> breakpoints;
    std::function<std::optional<std::string>()> answer_input; // nothing: leave it waiting
    std::function<void()> on_events; // stands for the user's doings, between slices and in waits
    std::set<int> held_keys;         // virtual-key codes, as the PC's keyboard holds them
    bool has_keyboard_focus = true;
    int lock_states = 0;
    host::DialogAnswer answer_to_questions = host::DialogAnswer::Yes;
    // Each answers one of the PC's file dialogs, in turn; an empty one cancels, as does none at all. The dialog is
    // kept in `dialogs`, with the place where it starts as its text.
    std::deque<std::vector<std::string>> pc_file_answers;

    // What the user would see.
    std::vector<std::string> console;
    std::optional<size_t> cursor_row;
    std::string status;
    std::vector<Dialog> dialogs;
    std::vector<std::string> log;
    std::vector<std::string> serial_log; // the Serial Terminal's rows: the port, the direction mark and the text
    // The network windows: the WiFi log and the Network Messages list without their times, the reply that the
    // user has typed for a TCP client request, and the Web Browser's status, raw view and page.
    std::vector<std::string> wifi_log;
    std::vector<std::string> network_list;
    std::string tcp_reply;
    std::string browser_status;
    std::string browser_raw;
    std::string browser_page;
    int highlighted_line = 0;
    int highlighted_index = 0;

    void HandleEvents(int64_t timeout_ms);

private:
    bool AnswerInput();

    TemporaryFolder folder_;
};

} // namespace test
