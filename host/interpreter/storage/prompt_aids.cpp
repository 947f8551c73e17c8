// EXECUTE, which runs a statement made at run time; HELP, which looks a word up in A:/help.txt; and LDS2 LOAD and
// RUN, which read a program through its #DEFINEs and #INCLUDEs.
#include "common/paths/wildcard.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/devices/models/frontend.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/statements/dispatcher.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/storage/drive_paths.h"
#include "host/interpreter/storage/program_commands.h"
#include "host/interpreter/text/preprocessor.h"
#include "host/interpreter/text/wrapping.h"
#include "platform/files.h"

namespace host {
namespace {

constexpr std::string_view kHelpFile = "A:/help.txt";
constexpr size_t kHelpWidth = 79;

bool g_ExecuteActive = false;

bool HasColonOutsideQuotes(std::u16string_view text)
{
    bool quoted = false;
    for (const char16_t c : text) {
        quoted ^= c == '"';
        if (c == ':' && !quoted)
            return true;
    }
    return false;
}

std::string HelpTopic(std::u16string_view rest)
{
    std::string topic = common::ToUtf8(TrimSpaces(rest));
    if (topic.size() >= 2 && topic.front() == '"' && topic.back() == '"')
        topic = std::string(common::Trim(std::string_view(topic).substr(1, topic.size() - 2)));
    return topic;
}

// The entries whose names match the topic, with a blank row between two of them.
void PrintHelpEntries(std::string_view text, std::string_view topic)
{
    bool printing = false;
    for (const std::string& line : common::SplitLines(text)) {
        if (line.starts_with('~')) {
            if (printing)
                ConsolePrint("");
            printing = common::MatchesWildcard(topic, common::UpperCase(line.substr(1)), common::LetterCase::Exact);
        } else if (printing) {
            for (const std::string& row : WrapText(line, kHelpWidth))
                ConsolePrint(row);
        }
    }
}

// The drive and folder that #INCLUDE names are found from: "A:/games/".
std::string IncludeBase(const std::string& file)
{
    const std::string normalised = NormaliseBasicPath(file);
    return (GetPathDrive(file) == kDriveB ? "B:" : "A:") + normalised.substr(0, normalised.rfind('/') + 1);
}

} // namespace

// EXECUTE command$: one statement, which acts as if it stood in the EXECUTE's place
void StmtExecute()
{
    if (!Require(!g_ExecuteActive, "EXECUTE cannot be used inside EXECUTE"))
        return;
    const std::u16string command(TrimSpaces(EvalString()));
    if (!ExpectStatementEnd() ||
        !Require(!HasColonOutsideQuotes(command), "EXECUTE: multiple statements separated by : are not allowed") ||
        command.empty())
        return;
    g_ExecuteActive = true;
    ExecuteStatement(command);
    g_ExecuteActive = false;
}

// HELP [topic], where "*" and "?" stand for any run of characters and any one
void StmtHelp()
{
    const std::string topic = HelpTopic(GetRestOfStatement());
    SkipRestOfStatement();
    const std::string path = ResolveBasicPath(kHelpFile);
    if (ErrorPending() || !Require(platform::IsFile(path), "A:/help.txt not found"))
        return;
    FlushPendingConsoleText();
    if (topic.empty()) {
        ConsolePrint("Enter help and the name of the command or function");
        return ConsolePrint("Use * for multicharacter wildcard or ? for single character wildcard");
    }
    const std::optional<std::string> bytes = platform::ReadFile(path);
    if (Require(bytes.has_value(), "A:/help.txt not found"))
        PrintHelpEntries(common::DecodeTextFile(*bytes), common::UpperCase(topic));
}

// LDS2 LOAD file$ [, R] | LDS2 RUN file$ [, cmdline$]
void StmtLds2()
{
    const bool is_run = AcceptKeyword("RUN");
    if (!is_run && !ExpectKeyword("LOAD", "Syntax error: LDS2 LOAD or LDS2 RUN"))
        return;
    const std::string file = DefaultBasExtension(EvalUtf8String());
    bool run = is_run;
    std::u16string command_line;
    if (!ErrorPending() && AcceptText(",")) {
        if (is_run)
            command_line = EvalString();
        else
            run = Require(AcceptKeyword("R"), "Syntax error");
    }
    if (!ExpectStatementEnd() || !Require(run || g_AtCommandPrompt, "Invalid in a program"))
        return;
    size_t defines = 0;
    const std::string text = PreprocessProgramFile(file, IncludeBase(file), &defines);
    if (ErrorPending() || !LoadNewProgram(text, "", run, false, command_line))
        return;
    AddSimulationLogLine("LDS2 " + std::string(is_run ? "RUN " : "LOAD ") + file + " (" + std::to_string(defines) +
                         " #DEFINE)");
}

} // namespace host
