/*
 * Turns a stored program line back into source text, and breaks finished lines that are too wide.
 * llist hands the line to a LineLister, which reads through p_ and writes through out_: first the
 * header with line number and label, then the statements one by one. Within a statement, commands,
 * function tokens and plain text take separate paths, which all end in Put, where the length is
 * checked. format_string works later, on the plain text alone, and needs no tokens.
 */
#include "firmware/interpreter/detokeniser.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/text/ascii.h"
#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/number_text.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/source_aliases.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/interpreter/text.h"
#include "firmware/interpreter/tokeniser.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

constexpr uint8_t kSystemValue = GetTokenValue("~(");
constexpr uint8_t kPeek = GetTokenValue("Peek(");

class LineLister {
public:
    LineLister(ListedLine& listed, Text line) : start_(listed.data()), out_(start_), p_(line) {}

    // Returns the start of the next line.
    Text List()
    {
        ListHeader();
        for (;;) {
            ListStatement();
            // The increment steps over the zero that ended the statement. What follows is the end
            // of the program, the next line, or another statement of this line, which needs a
            // colon.
            if (AtProgramEnd(++p_) || *p_ == kLineStart)
                break;
            Put(":");
        }
        // ListCommand puts a space behind a command word even when no argument follows, so spaces
        // at the end are dropped here.
        while (out_ > start_ && out_[-1] == ' ')
            --out_;
        *out_ = 0;
        return p_;
    }

private:
    static constexpr int kLongestPiece = 64;

    // A damaged line may be longer than any real one: it is cut.
    bool HasRoom() const { return out_ - start_ + kLongestPiece < static_cast<int>(sizeof(ListedLine)); }

    // HasRoom keeps 64 bytes free and a piece is cut to 63, so the closing zero still fits. The
    // test does not look at the piece's own length: after one piece is dropped, shorter ones
    // behind it are dropped too.
    void Put(std::string_view text)
    {
        if (HasRoom())
            out_ = std::ranges::copy(text.substr(0, kLongestPiece - 1), out_).out;
    }

    void PutKeyword(const char* keyword)
    {
        char cased[kLongestPiece];
        // strCopyWithCase returns the position of its closing zero, which is the end of the view.
        // The keyword and its zero must fit in kLongestPiece.
        Put({cased, strCopyWithCase(cased, keyword)});
    }

    // The space that was typed is still in the line, if there was one.
    void EndHeaderPart()
    {
        if (*p_ != ' ')
            Put(" ");
        for (; *p_ == ' '; ++p_)
            Put(" ");
    }

    void ListHeader()
    {
        // LineNumberOf and LabelOf want the start of the line, which p_ is about to leave.
        const Text line = p_;
        p_ += kLineHeaderSize;
        if (*p_ == kLineNumberMark) {
            char number[kNumberTextSize];
            Put(IntToStr(number, LineNumberOf(line)));
            p_ += kLineNumberSize;
            EndHeaderPart();
        }
        for (; *p_ == ' '; ++p_)
            Put(" ");
        if (*p_ == kLabelMark) {
            Put(LabelOf(line));
            Put(":");
            // A label is stored as the mark, a length byte and the characters, so a label of 5
            // characters takes 7 bytes.
            p_ += 2 + p_[1];
            EndHeaderPart();
        }
    }

    void ListStatement()
    {
        // A command is looked for only at the start of a statement and behind THEN or ELSE. Spaces
        // leave the flag as it is, so a command is still found behind them.
        bool command_may_come = true;
        while (*p_ != 0) {
            const uint8_t c = *p_;
            if (command_may_come && commandtbl_at(p_) != kNoCommand) {
                ListCommand();
                command_may_come = false;
                continue;
            }
            if (IsToken(c))
                ListFunction();
            else
                ListText();
            if (c != ' ')
                command_may_come = c == tokenTHEN || c == tokenELSE;
        }
    }

    void ListCommand()
    {
        const int command = commandtbl_at(p_);
        p_ += kCommandTokenSize;
        // The command stored for an assignment without a keyword lists as nothing.
        if (command == cmdLET)
            return;
        const std::string_view name = commandtbl[command].name;
        const bool pio_directive = name.starts_with('_');
        if (pio_directive)
            Put(".");
        // The flag counts as 1 when added to the pointer, which skips the underscore that the dot
        // has replaced.
        PutKeyword(name.data() + pio_directive);
        if (common::IsLetter(name.back()))
            Put(" ");
    }

    void ListFunction()
    {
        // p_ moves past the token first, because ListAlias compares what stands behind it.
        const uint8_t token = *p_++;
        if (!ListAlias(token))
            PutKeyword(TokenRow(token).name);
    }

    // Some functions are stored as forms of another, and are listed as they were typed.
    bool ListAlias(uint8_t token)
    {
        const auto replace = [this](std::string_view typed, Text rest) {
            // Put, not PutKeyword: these spellings are listed as they stand, whatever
            // Option.Listcase says.
            Put(typed);
            p_ = rest;
            return true;
        };
        const std::string_view name = TokenRow(token).name;
        for (const SourceAlias& alias : kFunctionAliases) {
            if (!name.ends_with('(') || !common::StartsWithIgnoringCase(alias.stored, name))
                continue;
            const std::string_view first_argument = alias.stored.substr(name.size());
            if (common::StartsWithIgnoringCase(TextView(p_), first_argument))
                return replace(alias.written, p_ + first_argument.size());
        }
        // The index is unsigned, so a byte below 'A' becomes a huge number and fails the range
        // test. 'C' followed by ')' gives entry 2.
        const size_t letter = *p_ - 'A';
        if (token == kSystemValue && letter < overlaid_functions.size() && p_[1] == ')')
            return replace(overlaid_functions[letter], p_ + 2);
        if (token == kPeek && common::EqualsIgnoringCase(SpelledName(p_), "INT8"))
            return replace("PEEK(BYTE", SkipName(p_));
        return false;
    }

    // Unlike NameAt this raises nothing: error reports list lines too.
    std::string_view SpelledName(Text name)
    {
        // A negative length is taken as an empty name. The view points into name_, so the next
        // call overwrites it.
        const int length = SymExpand(name_, name, SkipName(name) - name, sizeof name_);
        return TextView(name_, name_ + std::max(length, 0));
    }

    void ListText()
    {
        const Text end = IsSymbolReference(*p_) ? SkipName(p_) : p_ + 1;
        const std::string_view text = IsSymbolReference(*p_) ? SpelledName(p_) : TextView(p_, end);
        // One character at a time, since Put would cut a long name to a single piece.
        for (const char& c : text)
            Put({&c, 1});
        p_ = end;
    }

    char* start_;
    char* out_;
    Text p_;
    uint8_t name_[kStringSize];
};

} // namespace

Text llist(ListedLine& listed, Text line)
{
    return LineLister(listed, line).List();
}

// Returns the position of the closing zero, not the start, so that callers can work out the length
// or go on writing.
char* strCopyWithCase(char* destination, const char* keyword)
{
    for (; *keyword; ++keyword) {
        *destination++ = Option.Listcase == kLowerCase   ? common::ToLower(*keyword)
                         : Option.Listcase == kUpperCase ? common::ToUpper(*keyword)
                                                         : *keyword;
    }
    *destination = 0;
    return destination;
}

// Breaks `line` in place and returns the number of breaks. `capacity` is the size of the whole
// buffer, and the text with its zero must already fit in it. When fewer than three bytes are
// spare, the rest stays unbroken.
int format_string(char* line, int capacity, int width)
{
    const char joint[] = {' ', static_cast<char>(Option.continuation), '\n'};
    // Two columns are kept for the space and the continuation character: a width of 80 leaves 78
    // for text.
    const size_t longest = std::max(width - 2, 1);
    size_t spare = capacity - std::strlen(line) - 1;
    int breaks = 0;
    for (; std::strlen(line) > longest && spare >= sizeof joint; spare -= sizeof joint, ++breaks) {
        const size_t last_gap = std::string_view(line, longest).find_last_of(" ,");
        // The break comes behind the last space or comma that fits, or at the full length if there
        // is none. With a width of 7, "AB CD,EF" has 5 columns for text: it breaks after "AB ",
        // and "CD,EF" then fits.
        line += last_gap == std::string_view::npos || last_gap == 0 ? longest : last_gap + 1;
        // The move takes the closing zero along. `line` then points behind the joint, so the next
        // round measures only the remainder.
        std::memmove(line + sizeof joint, line, std::strlen(line) + 1);
        line = std::ranges::copy(joint, line).out;
    }
    return breaks;
}

} // namespace fw
