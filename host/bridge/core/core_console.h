// The host's end of the core's console. Nothing here blocks, and nothing is lost while somebody reads.
#pragma once

#include "host/interpreter/check/console_keys.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

inline constexpr std::string_view kCtrlC = "\x03";

class CoreConsole {
public:
    // What the core cannot take yet waits here and follows with each Read or Collect.
    void Write(std::string_view bytes);
    void DiscardUnsent() { unsent_.clear(); }

    std::string Read(size_t limit);

    // While nobody reads: keeps the firmware from waiting on a full ring, and saves its latest output for a reader.
    void Collect();
    void DiscardOutput();

    // The firmware waits for a command and has taken all that was written.
    bool IsAtPrompt() const;

    // Whether the last thing that the core printed was its prompt, and when that was.
    bool EndsWithPrompt() const { return last_two_ == "> "; }
    int64_t LastOutputTime() const { return last_output_time_; }

private:
    void SendWaiting();
    void Receive(size_t limit);

    std::string unsent_;
    std::string unread_;
    std::string last_two_;
    int64_t last_output_time_ = 0;
};

inline CoreConsole g_CoreConsole;

// What to type so that the core stores the program, without echo. The program holds no key (FindKeyInProgram).
std::string MakeAutosaveKeys(std::string_view program);

} // namespace host
