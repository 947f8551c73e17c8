// Cutting the text of a statement or function into arguments, and recognising its keywords.
#pragma once

#include <span>

#include "firmware/interpreter/text.h"
#include "firmware/interpreter/value.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace fw {

// Text cut at delimiters that lie outside brackets and string literals. Arguments and delimiters alternate, so k
// arguments make 2k - 1 items: "1,,2" has five, the middle one empty. A leading delimiter has no empty item before it.
// Each item is a copy without its outer spaces, ended by a zero byte.
class ArgumentItems {
public:
    static constexpr int kMaxItems = 256;

    int count() const { return count_; }
    Text operator[](int index) const { return index < count_ ? &bytes_[starts_[index]] : kEmptyText; }

private:
    friend class ItemSplitter;

    int count_;
    uint16_t starts_[kMaxItems];
    uint8_t bytes_[2 * kMaxItems + 128];
};

// Delimiters are characters or one-byte tokens: makeargs(cmdline, 7, {tokenEQUAL, tokenTO, tokenSTEP}). When the first
// is '(' the list must stand in brackets: makeargs(text, 9, {'(', ','}). More than `max_items` is "Invalid syntax".
ArgumentItems makeargs(Text text, int max_items, std::initializer_list<uint8_t> delimiters);
ArgumentItems MakeCommaSeparatedArgs(Text text, int max_items);

// A built-in's copy of its arguments and the place in the program that they were copied from, with the references
// to names spelled out.
struct ArgumentsSource {
    Text copy;
    Text source;
    int length;    // of the copy
    bool verbatim; // whether the copy is the source byte for byte, as it is where no reference was spelled out

    // The place in the program that `text`, which may lie in the copy of a verbatim one, reads as; else `text`.
    Text PlaceOf(Text text) const
    {
        const uintptr_t offset = reinterpret_cast<uintptr_t>(text) - reinterpret_cast<uintptr_t>(copy);
        return verbatim && offset < static_cast<uintptr_t>(length) ? source + offset : text;
    }
};
// That of the handler that runs, or null: set and put back around the handler, kept across a recovery from an error
// as `ep` is, and emptied when statements are abandoned.
extern const ArgumentsSource* g_ArgumentsSource;

// Where the items that makeargs would give for `text` start in the text itself, delimiters included, without a copy of
// them: the number of items, or -1 where there are more than `starts` can take. The same errors as makeargs.
int FindItemStarts(Text text, std::span<Text> starts, std::initializer_list<uint8_t> delimiters);

// A comma-separated list, counted in arguments and numbered from 0. Each argument is evaluated when it is asked for;
// one that is absent or empty gives the default where there is one, and "Invalid syntax" otherwise. The order in which
// C++ evaluates a call's arguments is open, so read into locals where the order of effects or errors matters.
class Arguments {
public:
    // More than `maximum` arguments is "Invalid syntax".
    Arguments(Text text, int maximum);
    // Fewer than `minimum`, or a comma with nothing behind it, is "Argument count".
    Arguments(Text text, int minimum, int maximum);

    // Empty ones included: "1,,3" has three and "1," two.
    int size() const { return (items_.count() + leading_comma_ + 2) / 2 - (items_.count() == 0); }
    // Arguments and commas together; even when the list begins or ends with a comma.
    int items() const { return items_.count(); }

    Text operator[](int n) const { return leading_comma_ && n == 0 ? kEmptyText : items_[2 * n - leading_comma_]; }
    bool Has(int n) const { return *(*this)[n] != 0; }
    bool Is(int n, const char* keyword) const; // checkstring on that argument

    int64_t Int(int n) const;
    int64_t Int(int n, int64_t minimum, int64_t maximum) const;
    int64_t Int(int n, int64_t minimum, int64_t maximum, int64_t absent) const;
    int64_t IntOr(int n, int64_t absent) const;
    double Number(int n) const;
    double Number(int n, double minimum, double maximum) const;
    double NumberOr(int n, double absent) const;
    std::string_view String(int n) const; // may be a variable's own storage
    char* CString(int n) const;           // a copy in temporary memory
    char* FileName(int n) const;          // getFstring
    Value Any(int n) const;

private:
    ArgumentItems items_;
    bool leading_comma_;
};

// When the text begins with this keyword (any case, as a whole word), the position behind it and its spaces; else null.
Text checkstring(Text text, const char* keyword);

// Raises "Unexpected text: ..." unless only spaces or a comment remain.
void checkend(Text text);

// The bracket that closes the one at `text`, which may be a function token; "Expected closing bracket".
Text getclosebracket(Text text);

// The comma, comment, unmatched ")" or end of statement behind the expression.
Text skipexpression(Text text);

// The position behind a variable reference with its suffix, subscripts and members; `text` without its leading spaces
// when no name stands there. With `quiet`, faults end the walk instead of raising an error.
Text skipvar(Text text, bool quiet = false);

// For PIN(n) = value and its like: from inside the brackets, the start of the value.
Text GetAssignedValue(Text text);

// Whether the text is a name followed by empty brackets, as a whole array is written.
bool CheckEmpty(Text text);

// How many names the DIM, LOCAL, STATIC or CONST statement at this command token declares.
int DeclaredNames(Text statement);

} // namespace fw
