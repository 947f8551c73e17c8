#include "host/bridge/run/core_output.h"

#include "common/text/ascii.h"
#include "common/text/split.h"
#include "host/interpreter/core/console.h"

#include <charconv>
#include <utility>

namespace host {
namespace {

constexpr std::string_view kErrorPrefix = "Error : ";
constexpr size_t kErrorSearchRows = 6;
constexpr size_t kTailBytes = 4096;
constexpr size_t kPromptSearchBytes = 16;

std::string PlainRow(std::string_view row)
{
    return std::string(common::Trim(StripEscapeSequences(row)));
}

// "[12] PRINT 1/0", or "[LIBRARY] ..." without a number.
void ReadFailingLine(std::string_view row, CoreError& error)
{
    const size_t close = row.find(']');
    if (!row.starts_with('[') || close == std::string_view::npos)
        return;
    std::from_chars(row.data() + 1, row.data() + close, error.line);
    error.line_text = common::Trim(row.substr(close + 1));
}

} // namespace

std::optional<CoreError> FindCoreError(std::string_view output, size_t rows)
{
    std::vector<std::string> lines = common::Split(output, '\n');
    for (std::string& line : lines)
        line = PlainRow(line);
    if (lines.back() == ">" || lines.back().empty())
        lines.pop_back();

    for (size_t index = lines.size(); index-- > 0 && lines.size() - index <= rows;) {
        // An empty message has lost the prefix's last blank.
        if (!(lines[index] + " ").starts_with(kErrorPrefix))
            continue;
        CoreError error;
        error.message = common::Trim(std::string_view(lines[index]).substr(kErrorPrefix.size() - 1));
        if (index > 0)
            ReadFailingLine(lines[index - 1], error);
        return error;
    }
    return std::nullopt;
}

std::string RunOutput::Take(std::string_view output)
{
    if (in_echo_) {
        const size_t line_end = output.find('\n');
        in_echo_ = line_end == std::string_view::npos;
        output.remove_prefix(in_echo_ ? output.size() : line_end + 1);
    }
    if (output.empty())
        return "";
    tail_ += output;
    if (tail_.size() > kTailBytes)
        tail_.erase(0, tail_.size() - kTailBytes);

    std::string shown = Release().append(output);
    const std::string_view last_row = std::string_view(tail_).substr(tail_.rfind('\n') + 1);
    if (PlainRow(last_row) == ">") {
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
