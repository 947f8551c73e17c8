// The Console's text. What the host interpreter calls is declared in its frontend.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

inline constexpr int kConsoleRowLimit = 2000;

// An unfinished line is cut into rows of this many characters, and shown at most this often.
inline constexpr size_t kConsoleRowLength = 256;
inline constexpr int64_t kUnfinishedLineIntervalMs = 50;

// The row that shows a line which is still being written. Once another row has followed it, it is left as it is.
class UnfinishedRow {
public:
    bool IsShown() const;
    void Show(std::string_view text);
    void Finish(std::string_view text);
    void TakeLastRow();
    void Forget() { change_count_ = -1; }

private:
    int64_t change_count_ = -1;
};

// The row of an INPUT: first its prompt, then the prompt with the answer.
void ShowInputRow(std::string_view prompt);
void CompleteInputRow(std::string_view row);

// Every row and the unfinished line, with LF between them.
std::string GetConsoleText();

} // namespace host
