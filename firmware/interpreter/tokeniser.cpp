/*
 * Turns a line of BASIC source into tokenised text: keywords become tokens, names may become
 * symbol references, and strings, numbers and comments are copied. A Tokeniser first rewrites the
 * line in place, then moves through it once, with Step choosing a handler from the next characters
 * and from flags such as command_expected_, and Finish closes the output with zeros. tokenise
 * works on inpbuf and tknbuf, the other entry points on the caller's buffer. An open block
 * comment, tokenise_insub and SymRawBlock carry over between program lines, so these must be
 * tokenised in order.
 */
#include "firmware/interpreter/tokeniser.h"

#include "common/basic/source_characters.h"
#include "common/text/ascii.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/name_index.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/source_aliases.h"
#include "firmware/interpreter/symbol_writer.h"

#include <algorithm>
#include <cstring>

namespace fw {

using common::IsDigit;
using common::IsLetter;
using common::StartsWithIgnoringCase;
using common::ToUpper;

constinit char inpbuf[kLineBufferSize] = {};
constinit uint8_t tknbuf[kLineBufferSize] = {};
constinit bool multi = false;
constinit bool tokenise_insub = false;
// Set by tokenise: null after success, and also after a line that was too long.
constinit const char* tokenise_refusal = nullptr;

namespace {

constexpr int kMaxSourceLength = kLineBufferSize - 1;
constexpr int kTerminatorSize = 3;
constexpr int kMaxTokenisedLength = kLineBufferSize - kTerminatorSize;
constexpr int kHexWordLength = 8;
constexpr const char* kTooLong = "Line is too long";

constexpr int cmdPRINT = GetCommandValue("Print");
constexpr int cmdCALC = GetCommandValue("Calc");
constexpr int cmdDEVICE = GetCommandValue("Device");
constexpr int cmdCONFIGURE = GetCommandValue("Configure");
constexpr int cmdEND_CSUB = GetCommandValue("End CSub");
constexpr int cmdDEFINEFONT = GetCommandValue("DefineFont");
constexpr int cmdEND_DEFINEFONT = GetCommandValue("End DefineFont");

enum class Source { ProgramLine, ConsoleLine, Expression };

struct Match {
    int row = -1;
    char* end = nullptr;

    explicit operator bool() const { return end != nullptr; }
};

// Control characters become spaces, which keeps the markers of the stored form out of the text.
char CleanCharacter(uint8_t c)
{
    return common::BoardSourceCharacter(c);
}

bool IsArithmeticSign(char c)
{
    return std::string_view("*+-/<>\\^").find(c) != std::string_view::npos;
}

bool AtCommentMarker(const char* p)
{
    return (p[0] == '/' && p[1] == '*') || (p[0] == '*' && p[1] == '/');
}

// The end of `name` at `p`, or null. A space in the name matches several, and spaces may stand before its bracket.
char* MatchName(char* p, const char* name)
{
    for (; *name; ++name) {
        if (*name == '(')
            p = SkipSpaces(p);
        if (ToUpper(*p) != ToUpper(*name))
            return nullptr;
        p = *name == ' ' ? SkipSpaces(p) : p + 1;
    }
    return p;
}

Match MatchFunction(char* p)
{
    for (int row = 0; row < kTokenCount; ++row) {
        char* const end = MatchName(p, tokentbl[row].name);
        // A keyword that ends in a letter must not run on into a longer word, so THEN is not found
        // in THENX; one that ends in a bracket may be followed by a name. The first fitting row
        // wins, which makes the order of tokentbl matter.
        if (end && (!IsNameEnd(end[-1]) || !IsNameChar(*end)))
            return {row, end};
    }
    return {};
}

// Whether a command's keyword may also name a variable that is assigned to.
bool CmdNameVar(int row)
{
    const auto is_named = [row](const char* name) { return common::EqualsIgnoringCase(commandtbl[row].name, name); };
    constexpr const char* kAlwaysCommands[] = {"Flags", "Case", "Rem", "Run", "Data"};
    return std::ranges::none_of(kAlwaysCommands, is_named) && std::ranges::none_of(tokentbl, is_named, &Keyword::name);
}

Match MatchCommand(char* p)
{
    if (*p == '?')
        return {cmdPRINT, p + 1};
    if (char* const end = MatchName(p, "BITBANG"); end && !IsNameChar(*end))
        return {cmdDEVICE, end};

    Match longest;
    for (int row = 0; row < kCommandCount; ++row) {
        char* const end = MatchName(p, commandtbl[row].name);
        // The longest keyword wins, so Exit For is not read as Exit followed by a name.
        if (end && (!longest || end > longest.end) && (end[-1] == '(' || !IsNameChar(*end)))
            longest = {row, end};
    }
    // Unless CmdNameVar refuses, a keyword before '=' is a variable: Text$ = x gives no match
    // here, and CopyName later puts LET in front. The addition steps over one type suffix.
    if (longest && *SkipSpaces(longest.end + IsTypeSuffix(*longest.end)) == '=' && CmdNameVar(longest.row))
        return {};
    return longest;
}

class Tokeniser {
public:
    // `line` has room for kMaxSourceLength characters and may be rewritten.
    Tokeniser(Source source, char* line, uint8_t* output, bool& in_comment)
        : source_(source), line_(line), in_(line), output_(output), out_(output), body_(output),
          in_comment_(in_comment), command_expected_(source != Source::Expression),
          label_allowed_(source == Source::ProgramLine)
    {
    }

    // Gives the reason for a failure, or null.
    const char* Run()
    {
        // The rewrite comes first because it can change the line that the later steps read. The
        // header takes off the line number, so that CheckLineStart sees what follows it. Finish
        // runs after a failure as well, to leave empty, terminated output.
        Rewrite();
        if (IsProgramLine())
            PutHeader();
        CheckLineStart();
        while (*in_ && !failure_)
            Step();
        Finish();
        return failure_;
    }

private:
    bool IsProgramLine() const { return source_ == Source::ProgramLine; }
    bool MayCalculate() const { return source_ == Source::ConsoleLine && command_expected_; }

    void Fail(const char* reason)
    {
        if (!failure_)
            failure_ = reason;
    }

    void Put(uint8_t byte)
    {
        // Output past the limit is dropped, which keeps room for the three zeros that Finish adds.
        if (out_ - output_ >= kMaxTokenisedLength)
            Fail(kTooLong);
        else
            *out_++ = byte;
    }

    void Put(std::string_view bytes)
    {
        for (const char byte : bytes)
            Put(static_cast<uint8_t>(byte));
    }

    void Copy(size_t count)
    {
        Put({in_, count});
        in_ += count;
    }

    void PutCommand(int row)
    {
        uint8_t token[kCommandTokenSize];
        Put(TextView(token, PutCommandToken(token, row)));
        command_expected_ = label_allowed_ = false;
    }

    void Rewrite()
    {
        for (char* p = line_; *p; ++p)
            *p = CleanCharacter(*p);
        if (in_comment_)
            return;
        if ((command_expected_ && !QuoteHelpTopic(line_, kMaxSourceLength)) || !ReplaceAliases(line_, kMaxSourceLength))
            Fail(kTooLong);
    }

    void PutHeader()
    {
        Put(kLineStart);
        // A placeholder until Finish knows the length.
        Put(kLongLineSkip);
        char* p = SkipSpaces(in_);
        // Eight or more hexadecimal digits are taken for data, so 00000012 stays text while 12
        // becomes a line number.
        const bool is_hex_word = std::strspn(p, "0123456789ABCDEFabcdef") >= kHexWordLength;
        if (IsDigit(*p) && !is_hex_word) {
            int number = 0;
            // Stops growing just above the maximum, so a long run of digits cannot overflow.
            for (; IsDigit(*p); ++p)
                number = std::min(number * 10 + (*p - '0'), kMaxLineNumber + 1);
            if (number >= 1 && number <= kMaxLineNumber) {
                Put(kLineNumberMark);
                Put(static_cast<uint8_t>(number >> 8));
                Put(static_cast<uint8_t>(number));
            }
            in_ = p;
        }
        body_ = out_;
    }

    void CheckLineStart()
    {
        char* const p = SkipSpaces(in_);
        if (AtCommentMarker(p) && (*p == '*' || !in_comment_) && p[2] != ' ' && p[2] != 0)
            Fail("/* and */ must be followed by a space or end of line");

        // The PIO assembler's directives are commands that begin with '_'.
        constexpr const char* kDirectives[] = {".SIDE SET ", ".END PROGRAM", ".WRA", ".LINE", ".PROGRAM ", ".LABEL"};
        // With its dot left in place, a directive would go to TryNumber, which Step asks before
        // TryCommand.
        if (std::ranges::any_of(kDirectives, [p](const char* name) { return StartsWithIgnoringCase(p, name); }))
            *p = '_';
    }

    void Step()
    {
        if (in_[0] == '*' && in_[1] == '/')
            in_comment_ = false;

        // The order of the tests matters: strings go before keywords so that their contents stay
        // untouched, and in p(2).x the dot must be copied before TryNumber can take it.
        if (*in_ == ' ')
            Copy(1);
        else if (*in_ == kCommentMark || in_comment_)
            Copy(std::strlen(in_));
        else if (*in_ == '"')
            CopyString();
        else if (*in_ == ':')
            EndStatement();
        else if (*in_ == '.' && out_ > body_ && out_[-1] == ')' && IsNameStart(in_[1]))
            Copy(1);
        else if (TryCalculation() || TryNumber())
            return;
        else if (command_expected_ ? TryCommand() || TryLabel() || TryCalculatedFunction() : TryFunction())
            return;
        else if (IsNameStart(*in_))
            CopyName();
        else
            CopyPunctuation();
    }

    void CopyString()
    {
        const char* const closing = std::strchr(in_ + 1, '"');
        Copy(closing ? closing + 1 - in_ : std::strlen(in_));
        if (!closing)
            Put('"');
    }

    // An empty statement is kept as a space, since two zeros in a row would end the program.
    void EndStatement()
    {
        Put(0);
        for (++in_; *in_ == ':'; ++in_) {
            // So a::b is stored as a, 0, space, 0, b.
            Put(' ');
            Put(0);
        }
        command_expected_ = true;
        label_allowed_ = in_data_ = false;
    }

    // At the prompt, 2+2 is worked out, and +5 goes on from the last answer.
    bool TryCalculation()
    {
        if (!MayCalculate() || AtCommentMarker(in_))
            return false;
        const bool continues = IsArithmeticSign(*in_);
        if (!continues && !IsDigit(*in_) && *in_ != '(' && !(*in_ == '.' && IsDigit(in_[1])))
            return false;
        // No input is consumed. PutCommand clears command_expected_, so the next Step gets past
        // this test and reads the same characters as an expression: 2+2 becomes CALC 2+2, and +5
        // becomes CALC KX.ANSWER+5.
        PutCommand(cmdCALC);
        if (continues)
            Put("KX.ANSWER");
        return true;
    }

    bool TryCalculatedFunction()
    {
        if (!MayCalculate() || !MatchFunction(in_))
            return false;
        PutCommand(cmdCALC);
        return true;
    }

    bool TryNumber()
    {
        if (!IsDigit(*in_) && *in_ != '.')
            return false;
        // A sign after E belongs to the exponent: in 1E-5 the pair E- is copied at once, before
        // the minus can be read as an operator.
        while (IsDigit(*in_) || *in_ == '.' || ToUpper(*in_) == 'E')
            Copy(ToUpper(*in_) == 'E' && (in_[1] == '+' || in_[1] == '-') ? 2 : 1);
        command_expected_ = false;
        return true;
    }

    bool TryFunction()
    {
        const Match function = MatchFunction(in_);
        if (!function)
            return false;
        constexpr uint8_t kTakeLetter[] = {GetTokenValue("SChange$("), GetTokenValue("TopBottom("),
                                           GetTokenValue("~(")};
        const uint8_t token = kFirstToken + function.row;
        Put(token);
        in_ = function.end;
        // In IF a THEN PRINT b, a statement begins after THEN, so the next word is tried as a
        // command first.
        command_expected_ = token == tokenTHEN || token == tokenELSE;
        letter_follows_ = std::ranges::count(kTakeLetter, token) != 0;
        return true;
    }

    bool TryCommand()
    {
        const Match command = MatchCommand(in_);
        if (!command)
            return false;
        // Has to run before PutCommand, since it checks that the output so far is all spaces.
        if (command.row == cmdComment || command.row == cmdEndComment)
            CheckCommentMarker(command.row);
        PutCommand(command.row);
        in_ = command.end;
        if ((IsLetter(in_[-1]) || in_[-1] == '?') && *in_ == ' ')
            ++in_; // LIST puts it back
        if (IsProgramLine())
            TrackBlocks(command.row);

        if (command.row == cmdREM)
            Copy(std::strlen(in_));
        else if (command.row == cmdComment)
            in_comment_ = true;
        else if (command.row == cmdOPTION || command.row == cmdCONFIGURE)
            ReplacePresetNames(in_, kMaxSourceLength - (in_ - line_));
        return true;
    }

    void CheckCommentMarker(int row)
    {
        // body_ lies behind the label, so a label needs its own test; a line number in front is
        // allowed.
        if (has_label_ || !std::all_of(body_, out_, [](uint8_t c) { return c == ' '; }))
            Fail("/* and */ must be at the start of a line");
        else if (row == cmdComment && IsProgramLine() && tokenise_insub)
            Fail("/* cannot be used inside a SUB or FUNCTION");
    }

    void TrackBlocks(int row)
    {
        switch (row) {
        case cmdSUB:
        case cmdFUN: tokenise_insub = true; break;
        case cmdENDSUB:
        case cmdENDFUNCTION: tokenise_insub = false; break;
        case cmdCSUB:
        case cmdDEFINEFONT: SymRawBlock = SymMode != SymbolMode::Off; break;
        case cmdEND_CSUB:
        case cmdEND_DEFINEFONT: SymRawBlock = false; break;
        case cmdDATA: in_data_ = true; break;
        }
    }

    std::string_view NameAhead() const { return TextView(AsText(in_), SkipName(AsText(in_))); }

    bool TryLabel()
    {
        const std::string_view name = NameAhead();
        // Reached after TryCommand has failed, so CLS: stays a command. A label does not go
        // through SymName and is stored as mark, length and characters.
        if (!label_allowed_ || !IsNameStart(*in_) || name.size() > kMaxNameLength || in_[name.size()] != ':')
            return false;
        Put(kLabelMark);
        Put(static_cast<uint8_t>(name.size()));
        Copy(name.size());
        ++in_;
        body_ = out_;
        has_label_ = true;
        label_allowed_ = false;
        return true;
    }

    void CopyName()
    {
        const std::string_view name = NameAhead();
        if (command_expected_)
            PutImpliedCommand(name);
        // In &HFF the letters HFF are part of a number, not a variable. The test against body_
        // matters because line number 38 ends in the byte 38, which is '&'.
        const bool is_radix_letter = out_ > body_ && out_[-1] == '&';
        const bool spelled = !IsProgramLine() || in_data_ || SymRawBlock || letter_follows_ || is_radix_letter;
        const std::string_view reference = spelled ? std::string_view() : SymName(name);
        Put(reference.empty() ? name : reference);
        in_ += name.size();
        command_expected_ = label_allowed_ = letter_follows_ = false;
    }

    void PutImpliedCommand(std::string_view name)
    {
        // Looks past the whole variable, so a(1) = 2 gets LET too. At the prompt x * 2 gets CALC,
        // but a word known as a SUB gets no command in front.
        const char next = *SkipSpaces(skipvar(AsText(in_), /*quiet=*/true));
        if (next == '=')
            PutCommand(cmdLET);
        else if (MayCalculate() && (IsArithmeticSign(next) || IsLetter(next)) &&
                 !NameFind(name, KindBit(NameKind::Sub)))
            PutCommand(cmdCALC);
    }

    void CopyPunctuation()
    {
        if (*in_ == '(') {
            // Foo (1) is stored as Foo(1). This works for a reference as well, since its last byte
            // is an id character: a letter, digit or '_'.
            uint8_t* const name_end = WithoutTrailingSpaces(body_);
            if (name_end > body_ && IsNameEnd(name_end[-1]))
                out_ = name_end;
        }
        Copy(1);
        command_expected_ = label_allowed_ = false;
    }

    uint8_t* WithoutTrailingSpaces(const uint8_t* limit) const
    {
        uint8_t* end = out_;
        while (end > limit && end[-1] == ' ')
            --end;
        return end;
    }

    void Finish()
    {
        // Trimming stops at body_, or line number 32 would lose its low byte, which looks like a
        // space. The next test needs body_ too, because line number 256 ends in a zero byte.
        out_ = failure_ ? output_ : WithoutTrailingSpaces(std::max(body_, output_ + kLineHeaderSize + 1));
        if (out_ > body_ && out_[-1] == 0)
            --out_; // a colon at the end of the line starts no statement
        std::memset(out_, 0, kTerminatorSize);
        // Counts from the line's start through the first closing zero. A line too long for this
        // byte keeps the placeholder's value.
        if (IsProgramLine() && !failure_)
            output_[1] = static_cast<uint8_t>(std::min<int>(out_ + 1 - output_, kLongLineSkip));
    }

    const Source source_;
    char* const line_;
    char* in_;
    uint8_t* const output_;
    uint8_t* out_;
    uint8_t* body_; // behind the line's number and label, whose bytes are not text
    bool& in_comment_;
    const char* failure_ = nullptr;
    bool command_expected_;
    bool label_allowed_;
    bool has_label_ = false;
    bool in_data_ = false;
    bool letter_follows_ = false; // the next name is a function's selecting letter, not a variable
};

Text TokenisePrivately(Source kind, std::string_view source, TokenBuffer& buffer)
{
    if (source.size() > kMaxSourceLength)
        error(kTooLong);
    char line[kLineBufferSize];
    *std::ranges::transform(source, line, CleanCharacter).out = 0;
    // A local flag, so an open block comment in the stored program is neither seen nor changed.
    // The result points into `buffer`, which must outlive it.
    bool in_comment = false;
    if (const char* const failure = Tokeniser(kind, line, buffer.data(), in_comment).Run())
        error(failure);
    return buffer.data();
}

} // namespace

int tokenise(bool console)
{
    inpbuf[kMaxSourceLength] = 0;
    const char* const failure =
        Tokeniser(console ? Source::ConsoleLine : Source::ProgramLine, inpbuf, tknbuf, multi).Run();
    if (failure && console)
        error(failure);
    // Compares pointers, so a length failure must be reported with kTooLong itself, not with
    // another copy of its words.
    tokenise_refusal = failure == kTooLong ? nullptr : failure;
    return failure != nullptr;
}

Text TokeniseStatements(std::string_view source, TokenBuffer& buffer)
{
    // Read as a console line, so a bare 2+2 becomes a CALC statement.
    return TokenisePrivately(Source::ConsoleLine, source, buffer);
}

Text TokeniseExpression(std::string_view source, TokenBuffer& buffer)
{
    // No command or label is expected, so the first word is tried as a function and then as a
    // name.
    return TokenisePrivately(Source::Expression, source, buffer);
}

} // namespace fw
