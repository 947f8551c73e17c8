#include "firmware/system/boot/prompt_shortcuts.h"

#include "common/text/ascii.h"
#include "firmware/interpreter/basic_string.h"
#include "firmware/storage/files/drives.h"
#include "firmware/storage/files/paths.h"

#include <cstdio>
#include <cstring>

namespace fw {

namespace {

constexpr std::string_view kProgramExtension = ".bas";

struct StarCommand {
    std::string_view name; // without its quotes
    std::string_view arguments;
};

// `text` is what follows the star, without outer spaces.
StarCommand SplitStarCommand(std::string_view text)
{
    const bool quoted = text.starts_with('"');
    text.remove_prefix(quoted);
    const size_t end = text.find(quoted ? '"' : ' ');
    if (end == std::string_view::npos)
        return {text};
    return {text.substr(0, end), common::TrimLeft(text.substr(end + 1))};
}

bool NamesProgramFile(std::string_view name)
{
    if (name.empty() || name.size() > kMaxPathLength)
        return false;
    if (ExistsFile(name) > 0)
        return true;
    if (HasExtension(name) || name.size() + kProgramExtension.size() > kMaxPathLength)
        return false;
    uint8_t* with_extension = TempString(name);
    AppendString(with_extension, kProgramExtension);
    return ExistsFile(StringView(with_extension)) > 0;
}

// A line that starts with an operator goes on from KX.ANSWER.
bool LooksLikeCalculation(std::string_view text)
{
    return common::IsDigit(text.front()) || text.find_first_of("(*+-./<>\\^") != std::string_view::npos;
}

// Appends an expression whose value is `text`. A literal cannot hold a double quote.
void AppendStringExpression(uint8_t* statement, std::string_view text)
{
    for (const char* joiner = ""; !text.empty(); joiner = " + ") {
        AppendString(statement, joiner);
        const std::string_view literal = text.substr(0, text.find('"'));
        if (literal.empty()) {
            AppendString(statement, "Chr$(34)");
        } else {
            for (const std::string_view piece : {std::string_view("\""), literal, std::string_view("\"")})
                AppendString(statement, piece);
        }
        text.remove_prefix(std::max<size_t>(literal.size(), 1));
    }
}

void transform_star_command(char* line, const StarCommand& command)
{
    uint8_t* statement = TempString("RUN");
    if (!command.name.empty()) {
        AppendString(statement, " ");
        AppendStringExpression(statement, command.name);
    }
    if (!command.arguments.empty()) {
        AppendString(statement, ", ");
        AppendStringExpression(statement, command.arguments);
    }
    std::strcpy(line, MtoC(statement));
}

void ExpandStarCommand(char* line, std::string_view text)
{
    const StarCommand command = SplitStarCommand(text);
    if (text.empty() || NamesProgramFile(command.name))
        transform_star_command(line, command);
    else if (!LooksLikeCalculation(text))
        error("Neither file nor function found");
}

} // namespace

void ExpandPromptShortcut(char* line)
{
    const std::string_view text = common::TrimLeft(line);
    if (text.size() == 2 && text[1] == ':') {
        const char letter = common::ToLower(text[0]);
        if (letter >= 'a' && letter < 'a' + kDriveCount)
            std::sprintf(line, "drive \"%c:\"", letter);
    } else if (text.starts_with('*') && !text.starts_with("*(")) {
        ExpandStarCommand(line, common::Trim(text.substr(1)));
    }
}

} // namespace fw
