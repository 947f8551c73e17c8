// The host's end of the core's console. Nothing here blocks, and nothing is lost while somebody reads.
#pragma once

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

// A character that the board's console would read as a key, or as the end of the text, if it came in a program.
struct KeyInProgram {
    int line = 0; // of the program, 1 for the first
    std::string line_text;
    std::string message; // names the character and says how to write it instead
};

// The first such character, which stops the program from going to a board: what came after it would be typed at
// the prompt as commands. A Ctrl-Z that only blank space follows is the end of an old file, and no key.
std::optional<KeyInProgram> FindKeyInProgram(std::string_view program);

// What to type so that the core stores the program, without echo. The program holds no key (FindKeyInProgram).
std::string MakeAutosaveKeys(std::string_view program);

} // namespace host
