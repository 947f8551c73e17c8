/*
 * Words the status text of a run's preparation. Begin resets it, TypeSetupLine and StoreProgram
 * name the present step, and the caller polls Update with the time. Update passes on a text only
 * when it differs from the last.
 */
#include "host/bridge/setup/setup_progress.h"

#include <cstdio>

namespace host {
namespace {

constexpr int64_t kNoticedAfterMs = 500;

// "1.2 s", in tenths so that the text changes ten times a second at most.
std::string Seconds(int64_t milliseconds)
{
    // Cut off, not rounded: 1299 ms gives "1.2 s".
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%lld s", static_cast<long long>(milliseconds / 1000),
                  static_cast<long long>(milliseconds % 1000 / 100));
    return text;
}

} // namespace

void SetupProgress::Begin(int64_t now_ms, size_t setup_lines)
{
    *this = {};
    // Set after the reset, which also clears last_, so a new run's first text is never held back
    // as a repeat.
    start_ms_ = now_ms;
    lines_ = setup_lines;
    step_ = "waiting for its > prompt";
}

void SetupProgress::TypeSetupLine(std::string_view shown)
{
    ++line_;
    step_ = shown;
    storing_ = false;
}

void SetupProgress::StoreProgram()
{
    step_ = "storing the program (AUTOSAVE)";
    storing_ = true;
}

std::string SetupProgress::Text(int64_t elapsed_ms) const
{
    const bool timed = elapsed_ms >= kNoticedAfterMs;
    std::string text = "Firmware core: " + step_;
    // Waiting and storing stay silent for the first 500 ms.
    if (line_ == 0 || storing_)
        return timed ? text + "   (" + Seconds(elapsed_ms) + ")" : "";
    text += "   (set-up line " + std::to_string(line_) + " of " + std::to_string(lines_);
    return text + (timed ? ", " + Seconds(elapsed_ms) : "") + ")";
}

std::optional<std::string> SetupProgress::Update(int64_t now_ms)
{
    std::string text = Text(now_ms - start_ms_);
    if (text.empty() || text == last_)
        return std::nullopt;
    last_ = text;
    return text;
}

} // namespace host
