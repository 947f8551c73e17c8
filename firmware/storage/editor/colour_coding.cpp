/*
 * Colours program text for the editor by passing it through a state machine one character at a
 * time, and works out the state in which a line begins. SetColour judges a character by the flags
 * its predecessors left, so a line has to be fed in order, after ResetColour and, for a continued
 * string or comment, a ColourStart function. Paint records the colour and, on request, sends it to
 * the terminal. findLine reads block comments and continuation lines straight from the buffer, and
 * restoreColourFromLineStart uses it to bring the machine up to a place in mid-line.
 */
#include "firmware/storage/editor/colour_coding.h"

#include <array>
#include <cctype>
#include <string_view>

#include "firmware/graphics/display.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/text.h"
#include "firmware/storage/editor/editor_screen.h"
#include "firmware/storage/editor/editor_state.h"
#include "firmware/system/options/option_record.h"

namespace fw {

constinit int multilinecomment = 0;
constinit int EdCurrentColour = kEdText;

namespace {

// Set by the character that opens a run and tested by those after it. intext marks a name that is
// no keyword, so that its later characters start neither a keyword nor a number, as the 1 in A1.
constinit int intext = 0, inkeyword = 0, innumber = 0, inquote = 0, incomment = 0;
constinit const char* twokeyword = nullptr; // the word after GUI or OPTION, which may be a second keyword
// The colour last sent to the terminal, so that Paint can leave out repeats. No colour is -1,
// which therefore makes the next emitting Paint send.
constinit int emitted_colour = -1;

// The words that are keywords only behind GUI or OPTION.
constexpr std::array kSecondWords = {
    "BASE",   "EXPLICIT", "DEFAULT", "BREAK",     "AUTORUN",   "BAUDRATE",   "DISPLAY", "BUTTON",  "SWITCH", "CHECKBOX",
    "RADIO",  "LED",      "FRAME",   "NUMBERBOX", "SPINBOX",   "TEXTBOX",    "DISPLAYBOX", "CAPTION", "DELETE", "DISABLE",
    "HIDE",   "ENABLE",   "SHOW",    "FCOLOUR",   "BCOLOUR",   "REDRAW",     "BEEP",    "INTERRUPT"};

// Words that the tables hold only inside longer statements.
constexpr std::array kOtherWords = {"SELECT", "INTEGER", "FLOAT",  "STRING", "DISPLAY", "SDCARD",
                                    "OUTPUT", "APPEND",  "WRITE",  "SLAVE",  "TARGET",  "PROGRAM",
                                    "BIN$(",  "OCT$(",   "HEX$(",  "LCASE$(", "UCASE$(", "LEFT$(",
                                    "RIGHT$(", "MIN(",   "MAX(",   "KX.INFO$("};

constexpr std::array kSystemNames = {
    "KX.HRES",    "KX.VRES",   "KX.VER",        "KX.I2C",      "KX.FONTHEIGHT", "KX.FONTWIDTH", "KX.PS2",
    "KX.HPOS",    "KX.VPOS",   "KX.ONEWIRE",    "KX.Errno",    "KX.ErrMsg$",    "KX.WATCHDOG",  "KX.DEVICE$",
    "KX.CMDLINE$", "KX.MESSAGE$", "KX.ADDRESS$", "KX.TOPIC$",  "KX.FLAGS",      "KX.DISPLAY",   "KX.WIDTH",
    "KX.HEIGHT",  "KX.PERSISTENT", "KX.CODE",    "KX.ErrLine"};

void Paint(int colour, bool emit)
{
    EdCurrentColour = colour;
    gui_fcolour = colour;
    if (emit && colour != emitted_colour) {
        emitted_colour = colour;
        EdTerminalPrint(TerminalColour(colour));
    }
}

bool AtLineStart(const char* p)
{
    return p == EdBuff || p[-1] == '\n';
}

bool IsHexDigit(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c));
}

// E and the B of &B101 fall into A to F. A sign ends the number, but SetColour then tests it
// afresh, so in 1E+5 the + with a digit behind it opens a new number.
bool ContinuesNumber(char c)
{
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::isdigit(static_cast<unsigned char>(c)) || (upper >= 'A' && upper <= 'F') || upper == 'H' ||
           upper == 'O' || c == '.';
}

bool StartsNumber(const char* p)
{
    const char c = *p;
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '&')
        return true;
    if ((c == '+' || c == '-' || c == '.') && std::isdigit(static_cast<unsigned char>(p[1])))
        return true;
    // Eight hex digits standing alone count as a number too: DEADBEEF before a blank does,
    // DEADBEEF1 does not. The terminator is no hex digit, so the loop stops before reading past
    // the text.
    for (int i = 0; i < 8; ++i)
        if (!IsHexDigit(p[i]))
            return false;
    return p[8] == 0 || p[8] == ' ' || p[8] == '\'';
}

// Matches `p` against a command row's name; a word written with a leading '.' also matches a name with '_'.
bool MatchesCommand(const char* p, const char* name)
{
    if (*p == '.' && *name == '_')
        return EditCompStr(p + 1, name + 1);
    return EditCompStr(p, name);
}

// The keyword test of a name's first character. Returns whether it was one.
bool ColourKeyword(const char* p, bool emit)
{
    for (int row = 0; row < kCommandCount; ++row) {
        const char* name = commandtbl[row].name;
        if (!*name || !MatchesCommand(p, name))
            continue;
        // Rem sets incomment instead of inkeyword, so the word and the rest of its line share the
        // comment colour.
        if (EditCompStr(name, "Rem")) {
            incomment = 1;
            Paint(kEdComment, emit);
            return true;
        }
        inkeyword = 1;
        Paint(kEdKeyword, emit);
        if (EditCompStr(name, "GUI") || EditCompStr(name, "Option")) {
            // For GUI, two blanks and BUTTON, next starts at offset 3 and ends at 5. When
            // SetColour gets there, comparing pointers recognises the second word.
            const char* next = p + std::string_view(name).size();
            if (*next == ' ') {
                while (*next == ' ')
                    ++next;
                twokeyword = next;
            }
        }
        return true;
    }
    for (int row = 0; row < kTokenCount; ++row) {
        const char* name = tokentbl[row].name;
        if (*name && IsNameStart(static_cast<uint8_t>(*name)) && EditCompStr(p, name)) {
            inkeyword = 1;
            Paint(kEdKeyword, emit);
            return true;
        }
    }
    // Has to be taken before the pointer is cleared on the next line.
    const bool second_word = p == twokeyword;
    twokeyword = nullptr;
    const auto any_of = [p](const auto& words) {
        for (const char* word : words)
            if (EditCompStr(p, word))
                return true;
        return false;
    };
    if ((second_word && any_of(kSecondWords)) || any_of(kOtherWords) || any_of(kSystemNames)) {
        inkeyword = 1;
        Paint(kEdKeyword, emit);
        return true;
    }
    return false;
}

} // namespace

bool ColourCoding()
{
    return Option.ColourCode != 0;
}

const char* TerminalColour(int colour)
{
    switch (colour) {
    case kEdKeyword: return "\033[36m";
    case kEdNumber: return "\033[32m";
    case kEdString: return "\033[35m";
    case kEdComment: return "\033[33m";
    default: return "\033[37m";
    }
}

// PRINT does not match the text PRINTER, since E is a name character. A '$' settles the match on
// the spot, so for LEFT$( the bracket is not compared. A text that ends early differs at its
// terminator, so nothing beyond it is read.
bool EditCompStr(const char* text, const char* name)
{
    for (; *name; ++text, ++name) {
        if (std::toupper(static_cast<unsigned char>(*text)) != std::toupper(static_cast<unsigned char>(*name)))
            return false;
        if (*name == '(' || *name == '$')
            return true;
    }
    return !IsNameChar(static_cast<uint8_t>(*text));
}

void ResetColour(bool emit)
{
    if (!ColourCoding())
        return;
    intext = incomment = inkeyword = inquote = innumber = 0;
    twokeyword = nullptr;
    if (emit)
        emitted_colour = -1;
    if (!multilinecomment)
        Paint(kEdText, emit);
}

void ColourStartString(bool emit)
{
    if (!ColourCoding())
        return;
    inquote = 1;
    Paint(kEdString, emit);
}

void ColourStartComment(bool emit)
{
    if (!ColourCoding())
        return;
    incomment = 1;
    Paint(kEdComment, emit);
}

void SetColour(const char* p, bool emit)
{
    if (!ColourCoding())
        return;
    const char c = *p;
    if (!inquote) {
        // The closing mark takes two steps: '*' sets 2, which still holds off colouring, and the
        // '/' behind it sets 0. Both return without painting and so keep the comment colour.
        if (c == '*' && p[1] == '/') {
            multilinecomment = 2;
            return;
        }
        if (c == '/' && multilinecomment == 2) {
            multilinecomment = 0;
            return;
        }
        if (c == '/' && p[1] == '*') {
            if (AtLineStart(p)) {
                multilinecomment = 1;
                Paint(kEdComment, emit);
            }
            return;
        }
        if (c == '\'') {
            incomment = 1;
            Paint(kEdComment, emit);
            return;
        }
    }
    if (incomment || multilinecomment)
        return;
    if (c == '"') {
        if (inquote) {
            inquote = 0; // the closing quote keeps the string's colour
        } else {
            inquote = 1;
            Paint(kEdString, emit);
        }
        return;
    }
    if (inquote)
        return;
    // An ordinary character behind a closing quote arrives here with the string colour still set.
    if (inquote == 0 && EdCurrentColour == kEdString)
        Paint(kEdText, emit);
    // The character that ends a keyword is not finished with: in PRINT-5 the '-' goes on to open
    // the number.
    if (inkeyword) {
        if (IsNameChar(static_cast<uint8_t>(c)) || c == '$')
            return;
        inkeyword = 0;
        Paint(kEdText, emit);
    }
    if (innumber) {
        if (ContinuesNumber(c))
            return;
        innumber = 0;
        Paint(kEdText, emit);
    }
    if (!intext && StartsNumber(p)) {
        innumber = 1;
        Paint(kEdNumber, emit);
        return;
    }
    if (IsNameChar(static_cast<uint8_t>(c))) {
        if (intext)
            return;
        if (twokeyword && p > twokeyword)
            twokeyword = nullptr;
        if (!ColourKeyword(p, emit))
            intext = 1;
        return;
    }
    intext = 0;
    Paint(kEdText, emit);
}

// Returns the address of the terminator if the text has fewer lines. Each call walks from the
// buffer's start, and state may be null.
char* findLine(int n, LineState* state)
{
    // Walks the lines before `n`, carrying the block comment and, with continuation lines, an open string or comment.
    const char continuation = static_cast<char>(Option.continuation);
    char* p = EdBuff;
    LineState current = LineState::Ordinary;
    bool in_block = false;
    for (int line = 0;; ++line) {
        const char* first = p;
        while (*first == ' ' || *first == '\t')
            ++first;
        if (first[0] == '/' && first[1] == '*') {
            in_block = true;
            current = LineState::BlockComment;
        } else if (in_block && first[0] == '*' && first[1] == '/') {
            in_block = false;
            current = line == 0 ? LineState::Ordinary : LineState::BlockCommentEnd;
        } else if (in_block) {
            current = LineState::BlockComment;
        }
        // Checked after the marks, because the wanted line's own first characters can change its
        // state.
        if (line == n || !*p) {
            if (state)
                *state = current;
            return p;
        }
        // The flags at this line's end decide whether the next continues a string or a comment.
        bool quote = current == LineState::InString, comment = current == LineState::InComment;
        // Quote and comment are never both true: a quote counts only outside a comment, an
        // apostrophe only outside a string.
        char* q = p;
        for (; *q && *q != '\n'; ++q) {
            if (*q == '"' && !comment)
                quote = !quote;
            else if (*q == '\'' && !quote)
                comment = true;
        }
        // With '_' as the mark, a line ending in " _" continues and one ending in "a_" does not.
        // The length test keeps q[-2] inside the line.
        const bool continued = continuation && q - p >= 2 && q[-1] == continuation && q[-2] == ' ';
        if (!in_block)
            current = continued && quote ? LineState::InString
                      : continued && comment ? LineState::InComment
                                             : LineState::Ordinary;
        if (!*q) {
            if (state)
                *state = current;
            return q;
        }
        p = q + 1;
    }
}

void restoreColourFromLineStart(const char* p)
{
    if (!ColourCoding())
        return;
    LineState state;
    const char* start = findLine(LineNumberOf(p), &state);
    // Set before ResetColour, which looks at it to decide whether to paint the text colour.
    multilinecomment = state == LineState::BlockComment ? 1 : 0;
    ResetColour(false);
    if (state == LineState::InString)
        ColourStartString(false);
    else if (state == LineState::InComment || state == LineState::BlockComment ||
             state == LineState::BlockCommentEnd)
        ColourStartComment(false);
    if (state == LineState::Ordinary || state == LineState::InString)
        for (const char* q = start; q < p; ++q)
            SetColour(q, false);
    // The replay sent nothing, so the record is dropped to make Paint send the final colour even
    // if it was the last one sent.
    emitted_colour = -1;
    Paint(EdCurrentColour, true);
}

} // namespace fw
