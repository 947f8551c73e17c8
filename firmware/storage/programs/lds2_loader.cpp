// Loading a program of the LDS2 dialect. The text is compacted and upper-cased on the way, and its directives are
// obeyed: #DEFINE, #INCLUDE, #COMMENT START | END and #KXDEBUG ON | OFF.
//
// The run state has been cleared, so every error is reported, and the clean-up after it closes the files.

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "common/text/ascii.h"
#include "firmware/usb/usb.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/run_state.h"
#include "firmware/interpreter/tokeniser.h"
#include "firmware/interpreter/word_replace.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/storage/files/paths.h"
#include "firmware/storage/flash/saved_variables.h"
#include "firmware/storage/programs/program_files.h"
#include "firmware/storage/programs/program_store.h"
#include "firmware/storage/programs/program_text_buffer.h"
#include "firmware/system/console/console.h"
#include "firmware/system/time/routine_checks.h"

namespace fw {
namespace {

using common::StartsWithIgnoringCase;

constexpr int kReserve = 8192;
constexpr int kMaxDefines = 16;
constexpr size_t kMaxDefineLength = 31;
constexpr size_t kMaxLineLength = 253;

struct Replacement {
    std::string_view search;
    std::string_view replacement;
};

constexpr Replacement kSpacingRules[] = {
    {"=<", "<="}, {"=>", ">="}, {" ,", ","}, {", ", ","}, {" *", "*"}, {"* ", "*"},
    {"- ", "-"},  {" /", "/"},  {"/ ", "/"}, {"= ", "="}, {"+ ", "+"}, {" )", ")"},
    {") ", ")"},  {"( ", "("},  {"> ", ">"}, {"< ", "<"}, {" '", "'"},
};

// Whether the line is this word, alone or followed by a space.
bool StartsWithWord(std::string_view line, std::string_view word)
{
    return StartsWithIgnoringCase(line, word) && (line.size() == word.size() || line[word.size()] == ' ');
}

bool IsCommentEnd(std::string_view line)
{
    constexpr std::string_view kDirective = "#COMMENT";
    return StartsWithWord(line, kDirective) &&
           StartsWithIgnoringCase(common::TrimLeft(line.substr(kDirective.size())), "END");
}

bool IsDebugLine(const char* line)
{
    return checkstring(AsText(line), "KXDEBUG");
}

// Outside strings, removes the spaces that follow a space or a colon.
void SqueezeSpaces(char* line)
{
    char* out = line;
    bool quoted = false;
    for (char previous = 0; *line; previous = *out++ = *line++) {
        while (!quoted && *line == ' ' && (previous == ' ' || previous == ':'))
            ++line;
        if (*line == 0)
            break;
        quoted ^= *line == '"';
    }
    *out = 0;
}

// Upper-cases the code, cuts the comment off and ends the line with a bare apostrophe. Needs room for two more bytes.
void NormaliseCode(char* line)
{
    const bool keep_case = StartsWithWord(line, "RUN") || StartsWithIgnoringCase(line, "DATA ");
    char* p = line;
    bool quoted = false;
    for (; *p != 0 && (quoted || *p != kCommentMark); ++p) {
        quoted ^= *p == '"';
        if (!quoted && !keep_case)
            *p = common::ToUpper(*p);
    }
    if (static_cast<size_t>(p - line) > kMaxLineLength)
        error("Line is too long");
    std::strcpy(p, quoted ? "\"'" : "'");
}

class Lds2Loader {
public:
    Lds2Loader(std::span<char> storage, Drive drive, bool verbose) : text_(storage), drive_(drive), verbose_(verbose) {}

    const char* text() const { return text_.c_str(); }

    bool ReadFile(const FilePath& path)
    {
        const int fnbr = OpenOnFreeNumber(path.WithDrive(), FileMode::Input);
        if (fnbr == 0)
            return false;
        text_.AppendHeader(path.WithDrive());
        while (!FileEOF(fnbr)) {
            char line[kLineBufferSize + 2] = {};
            KXgetline(fnbr, line);
            routinechecks();
            std::ranges::replace(line, '\t', ' ');
            TakeLine(SkipSpaces(line));
        }
        FileClose(fnbr);
        return true;
    }

private:
    struct Definition {
        uint8_t search[kMaxDefineLength + 1];
        uint8_t replacement[kMaxDefineLength + 1];
    };

    void TakeLine(char* line)
    {
        if ((in_comment_block_ && !IsCommentEnd(line)) || StartsWithWord(line, "REM"))
            return;
        if (drop_debug_lines_ && !importing_ && IsDebugLine(line))
            return;
        SqueezeSpaces(line);
        if (*line == '#')
            return ObeyDirective(line);

        NormaliseCode(line);
        char code[kLineBufferSize];
        std::strcpy(code, line);
        massage(code);
        if (*code != kCommentMark) {
            text_.Append(code);
            text_.Append("\n");
        }
    }

    void ObeyDirective(std::string_view line)
    {
        constexpr std::string_view kDefine = "#DEFINE";
        if (StartsWithIgnoringCase(line, kDefine))
            Define(line.substr(kDefine.size()));
        else if (StartsWithIgnoringCase(line, "#INCLUDE"))
            importfile(line);
        else if (IsCommentEnd(line) || StartsWithIgnoringCase(line, "#COMMENT START"))
            in_comment_block_ = !IsCommentEnd(line);
        else if (!importing_ && StartsWithIgnoringCase(line, "#KXDEBUG ON"))
            drop_debug_lines_ = false;
        else if (!importing_ && StartsWithIgnoringCase(line, "#KXDEBUG OFF"))
            drop_debug_lines_ = true;
    }

    // Evaluates the string expression at `p` into `destination`, without keeping temporary memory.
    static void ReadDefineText(Text& p, uint8_t* destination)
    {
        const uint8_t* text = evaluate(p, kTypeString).s;
        if (text[0] > kMaxDefineLength)
            error("#DEFINE string too long");
        destination[0] = text[0];
        std::transform(text + 1, text + 1 + text[0], destination + 1, common::ToUpper<uint8_t>);
        ClearSpecificTempMemory(text);
    }

    // #DEFINE search$, replacement$
    void Define(std::string_view arguments)
    {
        if (definition_count_ == kMaxDefines)
            error("Too many #DEFINE statements");
        TokenBuffer tokens;
        Text p = TokeniseExpression(arguments, tokens);
        Definition& definition = definitions_[definition_count_++];
        ReadDefineText(p, definition.search);
        if (*p++ != ',')
            SyntaxError();
        ReadDefineText(p, definition.replacement);
    }

    // #INCLUDE "file"
    void importfile(std::string_view line)
    {
        if (importing_)
            error("Can't import from an import");
        const size_t open = line.find('"');
        if (open == line.npos)
            SyntaxError();
        char* name = CheckedFileName(line.substr(open + 1, line.find('"', open + 1) - open - 1));
        AppendDefaultExtension(name, ".INC");
        if (!common::EndsWithIgnoringCase(name, ".inc"))
            error("must be a .inc file");
        const FilePath path = getfullfilename(name, drive_);
        ClearSpecificTempMemory(name);

        if (verbose_)
            KXPrintf("Importing %s\r\n", path.WithDrive());
        importing_ = true;
        ReadFile(path);
        importing_ = false;
    }

    void massage(char* line) const
    {
        const auto replace = [&](std::string_view search, std::string_view replacement) {
            if (!STR_REPLACE(line, search, replacement, kReplaceAnywhere))
                error("Line is too long");
        };
        for (int i = definition_count_ - 1; i >= 0; --i)
            replace(StringView(definitions_[i].search), StringView(definitions_[i].replacement));
        for (const Replacement& rule : kSpacingRules)
            replace(rule.search, rule.replacement);
    }

    ProgramTextBuffer text_;
    Drive drive_; // included files are found from its current directory
    bool verbose_;
    bool importing_ = false;
    bool in_comment_block_ = false;
    bool drop_debug_lines_ = true;
    Definition definitions_[kMaxDefines];
    int definition_count_ = 0;
};

} // namespace

bool FileLoadLDS2Program(std::string_view name, bool verbose)
{
    if constexpr (kEdition.has_on_screen_keyboard)
        OSK_OnRunStart();
    const FilePath path = PathWithExtension(name); // the name may lie on the heap
    ClearProgram(true);
    Lds2Loader loader(TakeTextBuffer(kReserve), path.drive(), verbose);
    if (!loader.ReadFile(path))
        return false;
    ClearSavedVars();
    SaveProgramToFlash(loader.text(), false);
    ClearSpecificTempMemory(loader.text());
    FlashLoad = 0;
    return true;
}

} // namespace fw
