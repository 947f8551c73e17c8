#include "firmware/interpreter/arguments.h"

#include "common/text/ascii.h"
#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/evaluator.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program/position_cache.h"
#include "firmware/interpreter/stack_guard.h"
#include "firmware/interpreter/subcommands.h"
#include "firmware/interpreter/symbols.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

namespace fw {

using common::ToUpper;

namespace {

constexpr int kMaxReferenceLength = kMaxNameLength + 1; // with its suffix

// The ")" that brings the depth to zero, or the end of the text.
Text FindClosingBracket(Text p, int depth)
{
    for (; *p; ++p) {
        if (*p == ')') {
            if (--depth == 0)
                break;
        } else if (*p == '"') {
            p = SkipStringLiteral(p) - 1;
        } else if (OpensBracket(*p)) {
            ++depth;
        }
    }
    return p;
}

// Moves behind a suffix and a list of subscripts, where they stand; false when the list is not closed.
bool SkipSuffixAndSubscripts(Text& p)
{
    if (IsTypeSuffix(*p))
        ++p;
    const Text bracket = SkipSpaces(p);
    if (*bracket != '(')
        return true;
    p = FindClosingBracket(bracket, 0);
    if (*p == 0)
        return false;
    ++p;
    return true;
}

// Moves behind a variable reference; gives what is wrong with it, or null.
const char* SkipReference(Text& p)
{
    const size_t length = NameAt(p).size();
    p = SkipName(p);
    if (length + IsTypeSuffix(*p) > kMaxReferenceLength)
        return "Variable name too long";
    for (;;) {
        if (!SkipSuffixAndSubscripts(p))
            return "Expected closing bracket";
        if (*p != '.')
            return nullptr;
        if (!StartsName(*++p))
            return "Expected member name after '.'";
        p = SkipName(p);
    }
}

// The items of a list of comma-separated items as they were cut, kept for the place of its text: a built-in's
// arguments are cut at every call, from a copy that reads the same at every call, since what it spells out of the
// text changes only with the program. The split looked at `length` bytes, behind which stood `terminator`.
struct KeptItems {
    static constexpr int kMostItems = 12;
    static constexpr int kMostBytes = 48;

    uint8_t length;
    uint8_t terminator;
    uint8_t count;
    uint8_t used;
    uint16_t starts[kMostItems];
    uint8_t bytes[kMostBytes];
};
constinit PositionCache<KeptItems, kLargerChip ? 64 : 16, 2> kept_items;

} // namespace

constinit const ArgumentsSource* g_ArgumentsSource = nullptr;

class ItemSplitter {
public:
    ItemSplitter(ArgumentItems& items, int max_items)
        : items_(items), max_items_(std::min(max_items, ArgumentItems::kMaxItems))
    {
        TestStackOverflow();
        items_.count_ = 0;
    }
    // Notes only where each item starts, into `places`, which has room for `max_items`; `items` keeps the count.
    ItemSplitter(ArgumentItems& items, Text* places, int max_items) : ItemSplitter(items, max_items)
    {
        places_ = places;
    }

    // The items of the comma-separated list at `text`, of at most `max_items`, as Split would cut them: where they
    // are kept for the text's place, or for the place that the text is a copy of, copied from there; else cut and
    // kept.
    void SplitCommaSeparated(Text text)
    {
        const Text place = PlaceOf(text);
        if (const KeptItems* const kept = place ? kept_items.Find(place) : nullptr) {
            if (kept->count <= max_items_ && text[kept->length] == kept->terminator)
                return CopyKept(*kept);
        }
        const Text end = Split(text, false, [](uint8_t c) { return c == ','; });
        if (place && end - text <= UINT8_MAX && items_.count_ <= KeptItems::kMostItems &&
            used_ <= KeptItems::kMostBytes)
            KeepItems(place, static_cast<uint8_t>(end - text), *end);
    }

    // Gives the position at which the list ended.
    template <typename IsDelimiter>
    Text Split(Text p, bool in_brackets, IsDelimiter is_delimiter)
    {
        for (;;) {
            p = SkipSpaces(p);
            const Text end = FindItemEnd(p, in_brackets, is_delimiter);
            const bool at_delimiter = *end != 0 && is_delimiter(*end);
            if (end != p || (at_delimiter && items_.count_ > 0))
                Add(p, end);
            if (!at_delimiter)
                return end;
            Add(end, end + 1, /*trim=*/false);
            command_expected_ = *end == tokenTHEN || *end == tokenELSE;
            p = end + 1;
        }
    }

private:
    // Where what is split at `text` may be kept: the text's own place, or the place that a built-in's arguments were
    // copied from; else null.
    static Text PlaceOf(Text text)
    {
        if (InKeptText(text))
            return text;
        const ArgumentsSource* const handler = g_ArgumentsSource;
        const Text source = handler && text == handler->copy ? handler->source : nullptr;
        return source && InKeptText(source) ? source : nullptr;
    }

    // Copied whole, as a copy of a fixed size takes a few moves where one of the used size takes a call.
    void CopyKept(const KeptItems& kept)
    {
        static_assert(KeptItems::kMostItems <= ArgumentItems::kMaxItems &&
                      KeptItems::kMostBytes <= sizeof ArgumentItems::bytes_);
        std::memcpy(items_.starts_, kept.starts, sizeof kept.starts);
        std::memcpy(items_.bytes_, kept.bytes, sizeof kept.bytes);
        items_.count_ = kept.count;
    }

    [[gnu::noinline]] void KeepItems(Text place, uint8_t length, uint8_t terminator)
    {
        KeptItems kept{.length = length,
                       .terminator = terminator,
                       .count = static_cast<uint8_t>(items_.count_),
                       .used = static_cast<uint8_t>(used_)};
        std::copy_n(items_.starts_, items_.count_, kept.starts);
        std::memcpy(kept.bytes, items_.bytes_, used_);
        kept_items.Keep(place, kept);
    }

    template <typename IsDelimiter>
    Text FindItemEnd(Text p, bool in_brackets, IsDelimiter is_delimiter)
    {
        bool command_expected = command_expected_;
        for (;;) {
            // Either byte of a command token can equal a delimiter or a function.
            if (command_expected) {
                p = SkipSpaces(p);
                if (commandtbl_at(p) != kNoCommand)
                    p += kCommandTokenSize;
            }
            const uint8_t c = *p;
            if (c == 0 || c == kCommentMark || is_delimiter(c) || (c == ')' && in_brackets))
                return p;
            command_expected = c == tokenTHEN || c == tokenELSE;
            p = c == '"' ? ClosingQuote(p) + 1 : OpensBracket(c) ? getclosebracket(p) + 1 : p + 1;
        }
    }

    static Text ClosingQuote(Text opening)
    {
        const char* const quote = std::strchr(AsChars(opening + 1), '"');
        if (!quote)
            SyntaxError();
        return AsText(quote);
    }

    void Add(Text begin, Text end, bool trim = true)
    {
        while (trim && end > begin && end[-1] == ' ')
            --end;
        if (items_.count_ == max_items_)
            SyntaxError();
        if (places_) {
            places_[items_.count_++] = begin;
            return;
        }
        if (used_ + static_cast<size_t>(end - begin) >= sizeof items_.bytes_)
            error("Line is too long");
        items_.starts_[items_.count_++] = used_;
        // Most items are a few bytes long, which a loop copies in less than a call takes.
        constexpr int kShortItem = 4;
        if (end - begin < kShortItem) {
            while (begin < end)
                items_.bytes_[used_++] = *begin++;
        } else {
            std::memcpy(&items_.bytes_[used_], begin, end - begin);
            used_ += end - begin;
        }
        items_.bytes_[used_++] = 0;
    }

    ArgumentItems& items_;
    const int max_items_;
    Text* places_ = nullptr;
    uint16_t used_ = 0;
    bool command_expected_ = false;
};

ArgumentItems makeargs(Text text, int max_items, std::initializer_list<uint8_t> delimiters)
{
    const bool in_brackets = *delimiters.begin() == '(';
    text = SkipSpaces(text);
    if (in_brackets && *text++ != '(')
        SyntaxError();
    std::array<bool, 256> delimiting{}; // looked at for every byte of the list
    for (const uint8_t delimiter : std::span(delimiters.begin() + in_brackets, delimiters.end()))
        delimiting[delimiter] = true;
    const auto is_delimiter = [&](uint8_t c) { return delimiting[c]; };
    ArgumentItems items;
    const Text end = ItemSplitter(items, max_items).Split(text, in_brackets, is_delimiter);
    if (in_brackets && *end != ')')
        SyntaxError();
    return items;
}

int FindItemStarts(Text text, std::span<Text> starts, std::initializer_list<uint8_t> delimiters)
{
    std::array<bool, 256> delimiting{};
    for (const uint8_t delimiter : delimiters)
        delimiting[delimiter] = true;
    ArgumentItems items;
    Text places[ArgumentItems::kMaxItems];
    ItemSplitter(items, places, ArgumentItems::kMaxItems)
        .Split(SkipSpaces(text), false, [&](uint8_t c) { return delimiting[c]; });
    if (items.count() > static_cast<int>(starts.size()))
        return -1;
    std::copy_n(places, items.count(), starts.begin());
    return items.count();
}

ArgumentItems MakeCommaSeparatedArgs(Text text, int max_items)
{
    ArgumentItems items;
    ItemSplitter(items, max_items).SplitCommaSeparated(text);
    return items;
}

Arguments::Arguments(Text text, int maximum)
    : items_(MakeCommaSeparatedArgs(text, std::max(0, 2 * maximum - 1))), leading_comma_(*items_[0] == ',')
{
}

Arguments::Arguments(Text text, int minimum, int maximum) : Arguments(text, maximum)
{
    if (size() < minimum || (size() > 0 && !Has(size() - 1)))
        StandardError(Err::ArgumentCount);
}

bool Arguments::Is(int n, const char* keyword) const
{
    return checkstring((*this)[n], keyword) != nullptr;
}

int64_t Arguments::Int(int n) const
{
    return getinteger((*this)[n]);
}

int64_t Arguments::Int(int n, int64_t minimum, int64_t maximum) const
{
    return getint((*this)[n], minimum, maximum);
}

int64_t Arguments::Int(int n, int64_t minimum, int64_t maximum, int64_t absent) const
{
    return Has(n) ? Int(n, minimum, maximum) : absent;
}

int64_t Arguments::IntOr(int n, int64_t absent) const
{
    return Has(n) ? Int(n) : absent;
}

double Arguments::Number(int n) const
{
    return getnumber((*this)[n]);
}

double Arguments::Number(int n, double minimum, double maximum) const
{
    return getfloat((*this)[n], minimum, maximum);
}

double Arguments::NumberOr(int n, double absent) const
{
    return Has(n) ? Number(n) : absent;
}

std::string_view Arguments::String(int n) const
{
    return StringView(getstring((*this)[n]));
}

char* Arguments::CString(int n) const
{
    return getCstring((*this)[n]);
}

char* Arguments::FileName(int n) const
{
    return getFstring((*this)[n]);
}

Value Arguments::Any(int n) const
{
    return DoExpression((*this)[n]);
}

Text checkstring(Text text, const char* keyword)
{
    text = SkipSpaces(text);
    while (*keyword) {
        if (IsSymbolReference(*text)) {
            for (const char c : SymSpelling(text)) {
                if (ToUpper(c) != ToUpper(*keyword++))
                    return nullptr;
            }
            text += SymbolReferenceSize(*text);
        } else if (ToUpper(*text++) != ToUpper(static_cast<uint8_t>(*keyword++))) {
            return nullptr;
        }
    }
    return IsNameChar(*text) || IsSymbolReference(*text) ? nullptr : SkipSpaces(text);
}

void checkend(Text text)
{
    text = SkipSpaces(text);
    if (!AtStatementEnd(text))
        error("Unexpected text: $", text);
}

Text getclosebracket(Text text)
{
    const Text bracket = FindClosingBracket(text, 0);
    if (*bracket == 0)
        error("Expected closing bracket");
    return bracket;
}

Text skipexpression(Text p)
{
    while (!AtStatementEnd(p) && *p != ',' && *p != ')') {
        if (*p == '"') {
            p = SkipStringLiteral(p);
            continue;
        }
        if (OpensBracket(*p))
            p = FindClosingBracket(p, 0);
        if (*p)
            ++p;
    }
    return p;
}

Text skipvar(Text text, bool quiet)
{
    Text p = SkipSpaces(text);
    if (!StartsName(*p))
        return p;
    const char* const fault = SkipReference(p);
    if (fault && !quiet)
        error(fault);
    return p;
}

Text GetAssignedValue(Text text)
{
    Text p = FindClosingBracket(text, 1);
    if (*p == 0)
        SyntaxError();
    p = SkipSpaces(p + 1);
    if (*p != tokenEQUAL)
        SyntaxError();
    p = SkipSpaces(p + 1);
    if (*p == 0)
        SyntaxError();
    return p;
}

bool CheckEmpty(Text text)
{
    Text p = SkipSpaces(text);
    if (!StartsName(*p))
        return false;
    p = SkipName(p);
    p = SkipSpaces(p + IsTypeSuffix(*p));
    return *p == '(' && *SkipSpaces(p + 1) == ')';
}

int DeclaredNames(Text statement)
{
    int names = 1;
    for (Text p = skipexpression(statement + kCommandTokenSize); !AtStatementEnd(p); p = skipexpression(p + 1))
        names += *p == ',';
    return names;
}

bool TrySubcommand(Text text, std::span<const Subcommand> forms)
{
    for (const Subcommand& form : forms) {
        if (const Text arguments = form.run ? checkstring(text, form.keyword) : nullptr) {
            form.run(arguments);
            return true;
        }
    }
    return false;
}

void DispatchSubcommand(Text text, std::span<const Subcommand> forms)
{
    if (!TrySubcommand(text, forms))
        SyntaxError();
}

} // namespace fw
