/*
 * Filters a run's output chunk by chunk: the echo goes first, up to its newline, then a last row
 * of only ">" is held back. The latest 4096 bytes are kept aside for the prompt and error
 * searches.
 */
#include "host/bridge/run/core_output.h"

#include "common/text/ascii.h"
#include "common/text/split.h"
#include "host/interpreter/core/console.h"

#include <utility>

namespace host {
namespace {

constexpr size_t kErrorSearchRows = 6;
constexpr size_t kTailBytes = 4096;
constexpr size_t kPromptSearchBytes = 16;

std::string PlainRow(std::string_view row)
{
    return std::string(common::Trim(StripEscapeSequences(row)));
}

} // namespace

std::optional<CoreError> FindCoreError(std::string_view output, size_t rows)
{
    std::string plain;
    for (const std::string& line : common::Split(output, '\n'))
        plain += PlainRow(line) + '\n';
    return common::FindReportedError(plain, rows);
}

std::string RunOutput::Take(std::string_view output)
{
    if (in_echo_) {
        const size_t line_end = output.find('\n');
        // Without a newline the whole chunk is echo, and the next call goes on dropping.
        in_echo_ = line_end == std::string_view::npos;
        output.remove_prefix(in_echo_ ? output.size() : line_end + 1);
    }
    if (output.empty())
        return "";
    tail_ += output;
    if (tail_.size() > kTailBytes)
        tail_.erase(0, tail_.size() - kTailBytes);

    // Held text goes in front of what followed it: "> " and then "x" show as "> x".
    std::string shown = Release().append(output);
    const std::string_view last_row = std::string_view(tail_).substr(tail_.rfind('\n') + 1);
    if (PlainRow(last_row) == ">") {
        // The row may have begun in a chunk already shown, so no more than this chunk's part can
        // be held.
        const size_t start = shown.size() - std::min(shown.size(), last_row.size());
        held_ = shown.substr(start);
        shown.resize(start);
    }
    return shown;
}

std::string RunOutput::Release()
{
    return std::exchange(held_, "");
}

bool RunOutput::HasPromptNearEnd() const
{
    return tail_.find("> ", tail_.size() - std::min(tail_.size(), kPromptSearchBytes)) != std::string::npos;
}

std::optional<CoreError> RunOutput::FindError() const
{
    return FindCoreError(tail_, kErrorSearchRows);
}

} // namespace host
