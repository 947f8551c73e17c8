// What the status bar says while a run on the core is being prepared. One step rarely takes long, but the first run
// after a change of board or options has several, each of which may restart the board, so the user sees which step
// it is and how long the preparation has taken: a slow start never looks like a stuck one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

class SetupProgress {
public:
    // At the start of a run that will type that many set-up lines. Times are the host's milliseconds.
    void Begin(int64_t now_ms, size_t setup_lines);

    // The next set-up line is typed; `shown` is the line as the user may see it.
    void TypeSetupLine(std::string_view shown);
    void StoreProgram();

    // The status text, when it should read differently from the last one given. A set-up line is shown as soon as
    // it is typed, as it always was; the other steps, and the time, once the preparation has lasted long enough to
    // be noticed.
    std::optional<std::string> Update(int64_t now_ms);

private:
    std::string Text(int64_t elapsed_ms) const;

    int64_t start_ms_ = 0;
    size_t lines_ = 0;
    size_t line_ = 0; // 0 before the first
    std::string step_;
    bool storing_ = false;
    std::string last_;
};

} // namespace host
