// Turns a pattern into its list of nodes.

#include <charconv>
#include <climits>

#include "firmware/interpreter/regex/regex.h"

namespace fw {
namespace {

using Kind = RegexNode::Kind;

constexpr int kBudgetBytes = 180;
constexpr int kNodeBytes = 6;
// Asking for 8 bytes where a node takes 6 keeps the last of the 30 nodes free: a 29th plain node
// fits at 168 used bytes, but at 174 only 6 remain. The list therefore ends in a Kind::End node,
// which the matcher needs in order to stop.
constexpr int kBytesNeededToGoOn = 8;
constexpr int kUnbounded = INT_MAX;
static_assert(std::tuple_size_v<CompiledRegex> == kBudgetBytes / kNodeBytes);

// A count in braces: a whole 16-bit decimal of at least 1, else 0.
int ParseCount(std::string_view text)
{
    // The count stays 0 when there are no digits or the number overflows, so `failure` needs no
    // test: "", "40000", "-3" and "3x" all give 0.
    std::int16_t count = 0;
    const auto [end, failure] = std::from_chars(text.begin(), text.end(), count);
    return end == text.end() && count > 0 ? count : 0;
}

// The text between the braces of {n}, {n,}, {,m} or {n,m}.
std::optional<RegexNode> ParseCountedRepetition(std::string_view text)
{
    const std::size_t comma = text.find(',');
    const int min = ParseCount(text.substr(0, comma));
    if (comma == std::string_view::npos)
        return min ? std::optional(RegexNode{Kind::Times, 0, min, min}) : std::nullopt;

    const int max = ParseCount(text.substr(comma + 1));
    if (min && comma + 1 == text.size())
        return RegexNode{Kind::Repeat, 0, min, kUnbounded};
    // {,5} means 0 to 5 times. {0,5} and {3,3} are refused here, and CompileBraces then takes
    // their brace as a plain character.
    if ((min || comma == 0) && max > min)
        return RegexNode{Kind::Repeat, 0, min, max};
    return std::nullopt;
}

// The steps return false for an invalid pattern.
class Compiler {
public:
    explicit Compiler(std::string_view pattern) : rest_(pattern.substr(0, pattern.find('\0'))) {}

    std::optional<CompiledRegex> Compile()
    {
        // Once the room is used up the rest of the pattern is not looked at, so an error there
        // does not make it invalid.
        while (!rest_.empty() && HasRoom())
            if (!CompileElement())
                return std::nullopt;
        return nodes_;
    }

private:
    bool HasRoom() const { return kBudgetBytes - used_bytes_ >= kBytesNeededToGoOn; }

    char Take()
    {
        const char c = rest_.front();
        rest_.remove_prefix(1);
        return c;
    }

    // Returns true even for a node that it drops, because a full list is not an invalid pattern.
    bool Emit(const RegexNode& node)
    {
        if (HasRoom()) {
            nodes_[count_++] = node;
            used_bytes_ += kNodeBytes + node.members.size();
        }
        return true;
    }

    bool EmitChar(char c) { return Emit({Kind::Char, static_cast<std::uint8_t>(c)}); }

    bool CompileElement()
    {
        switch (const char c = Take()) {
        case '.': return Emit({Kind::Any});
        case '^': return Emit({Kind::Begin});
        case '$': return Emit({Kind::Finish});
        case '|': return Emit({Kind::Branch});
        // A repetition applies to the node before it, so a pattern that begins with one is
        // invalid.
        case '?': return count_ > 0 && Emit({Kind::Optional});
        case '*': return count_ > 0 && Emit({Kind::Repeat, 0, 0, kUnbounded});
        case '+': return count_ > 0 && Emit({Kind::Repeat, 0, 1, kUnbounded});
        case '(': return OpenGroup();
        case ')': return CloseGroup();
        case '[': return CompileClass();
        case '{': return CompileBraces();
        case '\\': return !rest_.empty() && CompileEscape();
        default: return EmitChar(c);
        }
    }

    bool OpenGroup()
    {
        // Looks only at the last ")" of the rest, which must not follow a backslash: `(a\)` is
        // invalid. Pairing the parentheses is left to CloseGroup.
        const std::size_t last = rest_.rfind(')');
        return last != std::string_view::npos && (last == 0 || rest_[last - 1] != '\\') && Emit({Kind::Group});
    }

    bool CloseGroup()
    {
        // Searches backwards for the innermost open group, with `depth` counting the closed ones
        // still to be passed. In `(a(b))` the second ")" finds five nodes, skips the inner pair
        // and gives the outer group the value 5 - 0 - 1 = 4.
        int depth = 0;
        for (int i = count_ - 1; i >= 0; --i) {
            if (nodes_[i].kind == Kind::GroupEnd) {
                ++depth;
            } else if (nodes_[i].kind == Kind::Group && depth-- == 0) {
                nodes_[i].value = count_ - i - 1;
                return Emit({Kind::GroupEnd});
            }
        }
        return false;
    }

    bool CompileClass()
    {
        const bool negated = rest_.starts_with('^');
        if (negated) {
            Take();
            if (rest_.empty())
                return false;
        }
        std::size_t length = 0;
        // An escape is stepped over as a pair, so `\]` does not end the class. A lone backslash at
        // the end takes the length past the rest and makes the pattern invalid, while a class
        // without "]" runs to the end of the pattern.
        while (length < rest_.size() && rest_[length] != ']')
            length += rest_[length] == '\\' ? 2 : 1;
        // After ten plain nodes 60 bytes are used, and a class text of 114 still fits; with 115
        // the pattern is invalid rather than cut short.
        if (length > rest_.size() || used_bytes_ + kNodeBytes + length > kBudgetBytes)
            return false;

        Emit({.kind = negated ? Kind::NegatedClass : Kind::Class, .members = rest_.substr(0, length)});
        rest_.remove_prefix(length < rest_.size() ? length + 1 : length);
        return true;
    }

    bool CompileBraces()
    {
        const std::size_t close = rest_.find('}');
        if (close != std::string_view::npos && count_ > 0) {
            if (const auto repetition = ParseCountedRepetition(rest_.substr(0, close))) {
                rest_.remove_prefix(close + 1);
                return Emit(*repetition);
            }
        }
        // Only the brace itself becomes a character; what follows it is compiled as ordinary
        // pattern text.
        return EmitChar('{');
    }

    bool CompileEscape()
    {
        const char c = Take();
        if (std::string_view("dDwWsS").find(c) != std::string_view::npos)
            return Emit({Kind::Shorthand, static_cast<std::uint8_t>(c)});
        switch (c) {
        case 'b':
        case '<': return Emit({Kind::Boundary});
        case 'B':
        case '>': return Emit({Kind::NoBoundary});
        case 'x': return CompileHexEscape();
        default: return EmitChar(c);
        }
    }

    // Without two digits the escape stands for itself, up to and including the character that spoilt it.
    bool CompileHexEscape()
    {
        // `\x4*` has one valid digit and becomes four plain characters, so its star is not a
        // repetition.
        const std::string_view digits = rest_.substr(0, 2);
        std::uint8_t code = 0;
        const auto valid = std::from_chars(digits.begin(), digits.end(), code, 16).ptr - digits.begin();
        if (valid == 2) {
            rest_.remove_prefix(2);
            return EmitChar(code);
        }
        EmitChar('\\');
        EmitChar('x');
        for (int i = 0; i <= valid && !rest_.empty(); ++i)
            EmitChar(Take());
        return true;
    }

    std::string_view rest_;
    CompiledRegex nodes_{};
    int count_ = 0;
    int used_bytes_ = 0;
};

} // namespace

std::optional<CompiledRegex> re_compile(std::string_view pattern)
{
    return Compiler(pattern).Compile();
}

} // namespace fw
