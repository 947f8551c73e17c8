/*
 * Checks one statement at a time for what can be told from its text: quotes, brackets, commands,
 * argument counts, jump targets and undeclared names. The first word is judged first, which
 * decides whether the rest is read at all. A scan then walks over the remaining names and sorts
 * those that belong to a command's syntax from variables, functions and arrays. It relies on
 * declarations collected from the whole program beforehand, and StartStatementCheck must run
 * before the first statement of a check. Problems go out through AddCheckProblem.
 */
#include "host/interpreter/check/statement_check.h"

#include "common/text/split.h"
#include "host/devices/models/board.h"
#include "host/devices/models/board_keywords.h"
#include "host/interpreter/check/word_lists.h"
#include "host/interpreter/core/program/preparation.h"
#include "host/interpreter/core/statements/dispatcher.h"
#include "host/interpreter/core/syntax.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/functions/function_table.h"
#include "host/interpreter/text/source_line.h"

#include <set>

namespace host {
namespace {

// Outlives the StatementCheck objects, which serve one statement each, so that a word is
// remembered across lines.
std::set<std::string> g_reported_not_simulated; // by the check that runs now

using source::CharAt;
using source::IsOneOf;
using source::SkipIdentifierChars;
using source::SkipSpaces;

int CountArguments(std::string_view list)
{
    // An empty list is 0 arguments, whatever the split makes of it.
    return common::Trim(list).empty() ? 0 : static_cast<int>(source::SplitArguments(list).size());
}

std::string_view GetBoardSyntax(std::string_view keyword)
{
    // Empty for a word that is not in the board's table, so a search in the result finds nothing.
    const auto found = g_BoardCommands.find(keyword);
    return found == g_BoardCommands.end() ? std::string_view() : found->second;
}

// X, F, G1, M30 and the like.
bool IsGcodeWord(std::string_view word)
{
    // A letter G or M takes one or two digits: G1 and M30 match, G100 does not. An axis letter
    // must stand alone.
    return IsOneOf(word, "X Y Z A F I J K R P") ||
           ((word.starts_with('G') || word.starts_with('M')) && (word.size() == 2 || word.size() == 3) &&
            std::ranges::all_of(word.substr(1), common::IsDigit<char>));
}

// A name in the statement.
struct Word {
    std::string text;
    size_t start;
    size_t after; // the first position behind it that is no blank
    char next;    // what stands there

    // True for the first word of the whole text, not for one after THEN or ELSE; callers that want
    // those test previous_ as well.
    bool BeginsStatement() const { return start == 0; }
    bool IsAssigned() const { return BeginsStatement() && next == '='; }
};

class StatementCheck {
public:
    // Trimming puts the first word at position 0, on which BeginsStatement relies. The
    // declarations are held by reference and must outlive the check.
    StatementCheck(std::string_view statement, int source_line, const ProgramDeclarations& declarations,
                   CheckPurpose purpose)
        : text_(common::UpperCase(common::Trim(statement))), source_line_(source_line), declarations_(declarations),
          purpose_(purpose)
    {
    }

    void Run()
    {
        CheckQuotesAndBrackets();
        std::string_view rest = text_;
        // The question mark is not taken off the text; the scan steps over it later like any other
        // sign.
        keyword_ = rest.starts_with('?') ? "PRINT" : source::TakeName(rest);
        if (keyword_.empty())
            return Report("Syntax error: a command or variable name was expected");
        if (IsOneOf(keyword_, "REM OPTION"))
            return;

        // An array wins over a routine of the same name. With "=" behind it, the name receives a
        // value, as a function's result does, so no arguments are counted.
        is_sub_call_ = declarations_.parameter_counts.contains(keyword_) && !declarations_.IsArray(keyword_);
        if (is_sub_call_ && !rest.starts_with('='))
            CheckParameterCount(keyword_, rest.starts_with('(') ? source::BracketContents(rest, 0) : rest);
        // DATA and HELP are checked as commands, but the words behind them are not read as names.
        if ((!is_sub_call_ && !CheckCommand(rest)) || IsOneOf(keyword_, "DATA HELP"))
            return;
        if (keyword_ == "CALL")
            CheckCallTarget(rest);
        ScanNames();
    }

private:
    void Report(const std::string& message) const { AddCheckProblem(source_line_, message); }

    // Once a check: the word is as missing on its fifth line as on its first.
    void ReportNotSimulated(const std::string& word, const std::string& kind) const
    {
        // The purpose is tested first, so nothing is remembered for the purposes that do not
        // report such words.
        if (purpose_ == CheckPurpose::Simulation && g_reported_not_simulated.insert(word).second)
            Report(word + " is a " + g_Board.name + " " + kind + " that Quillon does not simulate yet");
    }

    void CheckQuotesAndBrackets() const
    {
        bool in_quotes = false;
        int depth = 0;
        for (const char ch : text_) {
            // Brackets inside quotes do not count. "PRINT (1))" takes the depth to 1, 0 and -1,
            // which is reported. The depth then goes back to 0, so that the surplus bracket does
            // not hide a missing one further on.
            in_quotes ^= ch == '"';
            if (!in_quotes)
                depth += (ch == '(') - (ch == ')');
            if (depth < 0) {
                Report("Unexpected )");
                depth = 0;
            }
        }
        if (in_quotes)
            Report("Missing closing quote");
        if (depth > 0)
            Report("Missing )");
    }

    // False when the rest of the statement is not to be checked.
    bool CheckCommand(std::string_view rest) const
    {
        // The header's names are already in the declarations and would look like a call to the
        // scan.
        if (IsOneOf(keyword_, "SUB FUNCTION"))
            return false;
        const bool is_simulated = IsHostCommand(keyword_);
        // "X = 1" and "A(3) = 5" are no commands; the scan judges their first word. A simulated
        // command stays one even before a bracket, as in "PIXEL (x + 1) / 2, y".
        if (rest.starts_with('=') || (rest.starts_with('(') && !is_simulated))
            return true;
        // A CSUB's arguments are not checked at all.
        if (g_CsubNames.contains(keyword_))
            return false;

        // Without the board's tables, the host's own commands are the measure. A command that the
        // board has and the host does not simulate ends the check of its statement for every
        // purpose, but is reported for a simulation alone.
        const bool is_known = g_BoardKeywordsLoaded ? g_BoardCommands.contains(keyword_) : is_simulated;
        if (!is_known)
            ReportUnknownCommand();
        else if (!is_simulated)
            ReportNotSimulated(keyword_, "command");
        return is_known && is_simulated && (keyword_ != "WEB" || !g_BoardKeywordsLoaded || CheckWebCommand(rest));
    }

    void ReportUnknownCommand() const
    {
        if (!g_BoardKeywordsLoaded)
            Report("Unknown command " + keyword_);
        else if (IsPioMnemonic(keyword_))
            Report(keyword_ +
                   " is a PIO assembler command: outside a PIO program the Zedu stops with Missing Program statement");
        else
            Report("Unknown command " + keyword_ + " (not a " + g_Board.name + " command)");
    }

    bool CheckWebCommand(std::string_view rest) const
    {
        const std::string word(rest.substr(0, rest.find_first_of(" \t")));
        const bool is_known = IsOneOf(word, "CONNECT NTP SCAN MQTT TCP TRANSMIT UDP OPEN CLOSE SMTP REQUEST");
        if (!is_known)
            Report("Unknown WEB command " + word);
        return is_known;
    }

    // Fewer arguments than parameters are allowed.
    void CheckParameterCount(const std::string& routine, std::string_view arguments) const
    {
        // The routine must be in parameter_counts, or at() throws; both callers look it up first.
        // For a SUB with two parameters, three arguments are reported and one passes.
        if (const int takes = declarations_.parameter_counts.at(routine); CountArguments(arguments) > takes)
            Report("Too many arguments for " + routine + " (it takes " + std::to_string(takes) + ")");
    }

    void CheckCallTarget(std::string_view rest) const
    {
        const std::string name(source::TakeName(rest));
        if (!declarations_.parameter_counts.contains(name))
            Report("CALL: SUB " + name + " not found");
    }

    void ScanNames()
    {
        // Strings are stepped over whole; one without a closing quote moves the position past the
        // end, which stops the loop. A number clears previous_, so that the word behind it is not
        // taken for the second word of a pair. Other signs leave previous_ as it is.
        for (size_t at = 0; at < text_.size();) {
            const std::string_view name = source::NameAt(text_, at);
            if (!name.empty()) {
                const size_t after = SkipSpaces(text_, at + name.size());
                at = VisitWord({std::string(name), at, after, CharAt(text_, after)});
            } else if (text_[at] == '"') {
                at = std::min(text_.find('"', at + 1), text_.size()) + 1;
            } else if (const size_t length = source::NumberLengthAt(text_, at)) {
                at += length;
                previous_.clear();
            } else {
                ++at;
            }
        }
    }

    // Returns where the scan goes on.
    size_t VisitWord(const Word& word)
    {
        // After "IF A THEN TEXT ..." the words that follow are judged by the syntax of TEXT, no
        // longer by that of IF. This must come before the checks below, which read keyword_.
        if (IsOneOf(previous_, "THEN ELSE") && IsHostCommand(word.text))
            keyword_ = word.text;
        if (!IsPartOfSyntax(word))
            CheckName(word);
        if (IsOneOf(word.text, "GOTO GOSUB"))
            CheckJumpTarget(word);
        // Set after the checks, which need the word before this one.
        previous_ = word.text;
        // Ordinarily the scan goes on at the next sign. If that is a bracket, it is stepped over
        // and the names inside are visited too.
        return word.next == '(' && TakesBareWords(word.text) ? SkipBareWords(word) : word.after;
    }

    bool IsPartOfSyntax(const Word& word) const
    {
        // Targets of jumps and of CALL have checks of their own. A name behind a dot is a member,
        // as in "P(1).X". For the first word the called routine is asked about instead, which also
        // keeps the index from going below 0.
        if (IsOneOf(previous_, "GOTO GOSUB CALL") ||
            (word.BeginsStatement() ? is_sub_call_ : text_[word.start - 1] == '.') || IsInGcodeText(word))
            return true;
        // A name before a bracket or an assigned one is never taken for a keyword. G-code is
        // tested earlier, because its comments may hold brackets.
        if (word.next == '(' || word.IsAssigned())
            return false;
        return IsSecondWord(previous_, word.text) || IsSubKeyword(keyword_, word.text) || IsSkyBodyName(word) ||
               IsTextAlignment(word) ||
               (keyword_ == "STEPPER" && IsGcodeWord(word.text) &&
                (text_.find("GCODE") != std::string::npos || text_.find("STEPPER GC ") != std::string::npos));
    }

    // STEPPER GC G1 X10 (to the end) F300: the rest of the statement is G-code, comments in brackets included.
    bool IsInGcodeText(const Word& word) const
    {
        constexpr std::string_view kGc = "STEPPER GC ";
        // Searched for anywhere, since the command may stand behind THEN. In "STEPPER GC G1 X10"
        // the searched text is 11 long, so G1 at position 11 is the first word inside.
        const size_t gc = text_.find(kGc);
        return keyword_ == "STEPPER" && gc != std::string::npos && word.start >= gc + kGc.size();
    }

    // STAR ALPHA CENTAURI alt, az: the words before the one that the first comma follows.
    bool IsSkyBodyName(const Word& word) const
    {
        // In "STAR ALPHA CENTAURI ALT, AZ", ALPHA and CENTAURI are each followed by another word
        // and pass. ALT is followed by the comma and is checked as a variable. Without a comma or
        // quote the search gives the largest position, so the words pass as well.
        return IsOneOf(keyword_, "ASTRO STAR") && source::IsNameStart(word.next) &&
               text_.find_first_of(",\"") > word.start;
    }

    // TEXT x, y, text$, CM: the whole of the fourth argument.
    bool IsTextAlignment(const Word& word) const
    {
        if (keyword_ != "TEXT" || !IsTextAlignSpec(word.text) ||
            (word.next != '\0' && word.next != ',' && word.next != ':'))
            return false;
        // Keeps the last statement before the word. For "TEXT 10, 20, A$, CM" the text before CM
        // splits into "TEXT 10", "20", "A$" and an empty piece: four, the last one empty, so CM is
        // the whole fourth argument.
        std::string_view statement;
        source::ForEachStatement(std::string_view(text_).substr(0, word.start),
                                 [&](std::string_view piece) { statement = piece; });
        const std::vector<std::string_view> before = source::SplitArguments(statement);
        return before.size() == 4 && before.back().empty();
    }

    void CheckName(const Word& word) const
    {
        // The order decides which message a name gets, and without a bracket it gets one at most.
        // TIMER, DATE$, TIME$ and FLAGS are commands that a program may assign to.
        if (word.next == '(')
            CheckFunctionOrArray(word);
        else if (FunctionNeedsArguments(word.text) &&
                 (word.IsAssigned() || IsOneOf(keyword_, "DIM LOCAL CONST STATIC")))
            Report(word.text + " is the name of a built-in function, so it can't be a variable: choose another name");
        else if (word.IsAssigned() && IsCommandOfSomeBoard(word.text) && !IsOneOf(word.text, "TIMER DATE$ TIME$ FLAGS"))
            Report(word.text + " is a reserved word (an Kestrel command), so a line can't start with it: rename the " +
                   "variable, e.g. " + common::LowerCase(word.text) + "Val");
        else if (declarations_.explicit_on && !MayBeUndeclared(word))
            Report(word.text + " is not declared (OPTION EXPLICIT is on)");
    }

    bool MayBeUndeclared(const Word& word) const
    {
        // A word also passes if the board's syntax text for the current command holds it, which
        // covers option words that no table of second words knows.
        return declarations_.IsDeclaredName(word.text) || source::HasWord(GetBoardSyntax(keyword_), word.text) ||
               (IsOneOf(word.text, "RX TX") && text_.find("FLEVEL") != std::string::npos);
    }

    void CheckFunctionOrArray(const Word& word) const
    {
        // The order settles names with several meanings: the program's arrays come first, then its
        // routines, then commands, then built-in functions. An array's indexes are not counted.
        if (declarations_.IsArray(word.text))
            return;
        const std::string_view arguments = source::BracketContents(text_, word.after);
        if (declarations_.parameter_counts.contains(word.text))
            return CheckParameterCount(word.text, arguments);
        // PIXEL (x + 1) / 2, y is the command, whose first argument merely begins with a bracket.
        const bool begins_command =
            (word.BeginsStatement() || IsOneOf(previous_, "THEN ELSE")) && IsHostCommand(word.text);
        // word.after is the opening bracket, so adding the contents and 2 gives the position
        // behind the closing one. In "PIN(3) = 1" that is 3 + 1 + 2 = 6, and the next sign is "=",
        // so PIN is checked as a function. In the PIXEL example it is "/", so the command's
        // arguments are left to the scan.
        if (begins_command && CharAt(text_, SkipSpaces(text_, word.after + arguments.size() + 2)) != '=')
            return;
        if (const ArgumentCount count = GetFunctionArgumentCount(word.text); count.IsKnown())
            CheckBuiltinCall(word, count, CountArguments(arguments));
        else
            CheckOtherCall(word.text);
    }

    void CheckBuiltinCall(const Word& word, ArgumentCount count, int given) const
    {
        if (g_BoardKeywordsLoaded && !g_BoardFunctions.contains(word.text) &&
            !(word.text == "PIN" && word.BeginsStatement()))
            Report(word.text + " is not available on " + g_Board.name);
        // Both limits are allowed. With 1 to 3 allowed and 4 given, the message reads "needs 1 to
        // 3 arguments, not 4".
        if (given >= count.min && given <= count.max)
            return;
        const std::string range =
            count.min == count.max ? " argument(s)" : " to " + std::to_string(count.max) + " arguments";
        Report(word.text + " needs " + std::to_string(count.min) + range + ", not " + std::to_string(given));
    }

    void CheckOtherCall(const std::string& name) const
    {
        if (name == "MAP" && (g_Board.video || g_Board.rp2350))
            return;
        if (IsHostFunction(name))
            return;
        // A function that the board has is reported for a simulation alone. Any other name passes
        // if it is a language word, a member of a declared name, or if EngineHoldsLibrary is true.
        if (g_BoardFunctions.contains(name))
            ReportNotSimulated(name, "function");
        else if (!IsLanguageWord(name) && !declarations_.IsMember(name) && !EngineHoldsLibrary())
            Report(name + "( ) is not a known function, or an array that has not been DIMmed");
    }

    void CheckJumpTarget(const Word& jump) const
    {
        // Takes the characters right behind GOTO or GOSUB. An empty target, as at the end of the
        // statement, gets its own message instead of a failed lookup.
        const std::string target = text_.substr(jump.after, SkipIdentifierChars(text_, jump.after) - jump.after);
        if (target.empty())
            Report(jump.text + ": label or line number expected");
        else if (!g_Labels.contains(target))
            Report(jump.text + ": label or line " + target + " not found");
    }

    // KX.INFO(FREE SPACE), DEVICE(GAMEPAD 3, LX)
    size_t SkipBareWords(const Word& function) const
    {
        // Starts behind the opening bracket and passes over plain words and numbers. A word with a
        // suffix or a bracket begins an expression, so the scan resumes at that word and checks
        // it.
        size_t at = SkipSpaces(text_, function.after + 1);
        for (size_t end; (end = SkipIdentifierChars(text_, at)) > at; at = SkipSpaces(text_, end)) {
            if (source::IsSuffix(CharAt(text_, end)) || CharAt(text_, end) == '(')
                return at;
        }
        if (function.text != "DEVICE" || CharAt(text_, at) != ',')
            return at;
        // For "DEVICE(GAMEPAD 3, LX)" the loop stops at the comma. TakeName then takes LX off the
        // rest, and the scan goes on at the closing bracket. Anything but a listed item directly
        // before that bracket leaves the scan at the comma, so its names are checked.
        std::string_view rest = std::string_view(text_).substr(at + 1);
        const bool is_item = IsOneOf(source::TakeName(rest), "LX LY RX RY L R B T GX GY GZ AX AY AZ X Y M W D");
        return is_item && rest.starts_with(')') ? text_.size() - rest.size() : at;
    }

    const std::string text_; // in upper case
    const int source_line_;
    const ProgramDeclarations& declarations_;
    const CheckPurpose purpose_;

    std::string keyword_; // of the statement that the scan is in, which changes after THEN and ELSE
    // The last word visited; empty at the start and after a number.
    std::string previous_;
    // Speaks of the first word of the text and does not change after THEN or ELSE.
    bool is_sub_call_ = false;
};

} // namespace

void StartStatementCheck()
{
    // Without this, words reported by an earlier check would stay unreported in the next one.
    g_reported_not_simulated.clear();
}

void CheckStatementLine(std::string_view statement, int source_line, const ProgramDeclarations& declarations,
                        CheckPurpose purpose)
{
    StatementCheck(statement, source_line, declarations, purpose).Run();
}

} // namespace host
