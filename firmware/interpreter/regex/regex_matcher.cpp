// The backtracking matcher, which looks one node ahead.

#include <algorithm>

#include "firmware/interpreter/regex/regex.h"
#include "firmware/interpreter/statement_loop.h"

namespace fw {
namespace {

using Kind = RegexNode::Kind;
using Node = const RegexNode*;

constexpr int kNoMatch = -1;
constexpr unsigned kStepsBetweenPolls = 4096;

bool IsDigitChar(std::uint8_t c)
{
    return c >= '0' && c <= '9';
}

bool IsWordChar(std::uint8_t c)
{
    // Setting bit 0x20 folds upper case onto lower case; no character other than a letter lands
    // between 'a' and 'z' by it.
    return IsDigitChar(c) || c == '_' || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

bool IsSpaceChar(std::uint8_t c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The character after a backslash: a set, or itself.
bool MatchesEscape(std::uint8_t escape, std::uint8_t c)
{
    switch (escape) {
    case 'd': return IsDigitChar(c);
    case 'D': return !IsDigitChar(c);
    case 'w': return IsWordChar(c);
    case 'W': return !IsWordChar(c);
    case 's': return IsSpaceChar(c);
    case 'S': return !IsSpaceChar(c);
    default: return c == escape;
    }
}

bool matchcharclass(std::uint8_t c, std::string_view members)
{
    for (std::size_t i = 0; i < members.size(); ++i) {
        const std::uint8_t member = members[i];
        // A range needs a character behind its hyphen, so in `[a-]` the hyphen stands for itself.
        // A hyphen in the text is never matched by a range, only by a hyphen at either end of the
        // class or by an escape.
        const bool starts_range = member != '-' && i + 2 < members.size() && members[i + 1] == '-';
        if (starts_range && c != '-' && c >= member && c <= static_cast<std::uint8_t>(members[i + 2]))
            return true;
        if (member == '\\') {
            // The index moves on to the escaped character, which exists because CompileClass
            // refuses a class that ends in half an escape.
            if (MatchesEscape(members[++i], c))
                return true;
        } else if (member == c && (c != '-' || i == 0 || i + 1 == members.size())) {
            return true;
        }
    }
    return false;
}

bool matchone(Node element, std::uint8_t c)
{
    switch (element->kind) {
    case Kind::Any: return true;
    case Kind::Char: return c == element->value;
    case Kind::Class: return matchcharclass(c, element->members);
    case Kind::NegatedClass: return !matchcharclass(c, element->members);
    case Kind::Shorthand: return MatchesEscape(element->value, c);
    // The remaining kinds take no character, so a "^" that is not at the front of the pattern
    // fails here at every position.
    default: return false;
    }
}

bool EndsList(Node node)
{
    return node->kind == Kind::End || node->kind == Kind::GroupEnd;
}

bool IsRepetition(Node node)
{
    return node->kind == Kind::Optional || node->kind == Kind::Times || node->kind == Kind::Repeat;
}

// The node behind an element. A group whose end was cut off runs to the end of the list.
Node After(Node element)
{
    if (element->kind != Kind::Group)
        return element + 1;
    // Where no ")" was compiled for the group, `value` is still 0 and `end` is the first node
    // inside it, from which the loop runs to the End node.
    Node end = element + 1 + element->value;
    if (end->kind == Kind::GroupEnd)
        return end + 1;
    while (end->kind != Kind::End)
        ++end;
    return end;
}

// The list behind the next "|" of the same group, unless a repetition comes first.
Node FindAlternative(Node element)
{
    // `depth` passes over the branches of nested groups, and the end of the element's own group
    // stops the search. In `(ab|c)d` a failure at "a" leads to "c", but a failure at "d" finds
    // nothing.
    int depth = 0;
    for (Node node = element + 1; node->kind != Kind::End && !IsRepetition(node); ++node) {
        if (node->kind == Kind::Group)
            ++depth;
        else if (node->kind == Kind::GroupEnd && depth-- == 0)
            break;
        else if (node->kind == Kind::Branch && depth == 0)
            return node + 1;
    }
    return nullptr;
}

// Every step takes the position in the text and the length matched so far, and returns the new length or kNoMatch.
class Matcher {
public:
    explicit Matcher(std::string_view text) : text_(text), size_(text.size()) {}

    // Walks the nodes in a loop and calls itself for a group, for an alternative and for what
    // follows a repetition. A GroupEnd ends the walk like the End node does, which hands control
    // back to whoever entered the group.
    int matchpattern(Node node, int at, int length)
    {
        // Backtracking can take a great many calls, so the break key is polled in every 4096th.
        // The count belongs to the Matcher and runs on from one starting offset to the next.
        if (++steps_ % kStepsBetweenPolls == 0)
            CheckAbort();

        const int initial_length = length;
        while (!EndsList(node)) {
            const Node next = After(node);
            if (node->kind == Kind::Boundary || node->kind == Kind::NoBoundary) {
                if (AtWordBoundary(at) != (node->kind == Kind::Boundary))
                    return kNoMatch;
            } else if (IsRepetition(next)) {
                // This test must come before the one for a group, since a repeated group belongs
                // to MatchRepetition. That also matches all the nodes behind the repetition, so
                // its result is final.
                return MatchRepetition(node, next, at, length);
            } else if (node->kind == Kind::Group) {
                const int with_group = matchpattern(node + 1, at, length);
                if (with_group == kNoMatch)
                    return kNoMatch;
                // The group returns the total length, not its own: with `at` 7 and `length` 2, a
                // group that takes 3 characters returns 5 and moves `at` to 10.
                at += with_group - length;
                length = with_group;
            } else if (next->kind == Kind::Branch) {
                // Success ends this list at once, without looking at the alternative; otherwise
                // the nodes behind the "|" are tried at the same position.
                return Accepts(node, at) ? length + 1 : matchpattern(next + 1, at, length);
            } else if (node->kind == Kind::Finish && EndsList(next)) {
                return at >= size_ ? length : kNoMatch;
            } else if (Accepts(node, at)) {
                ++at;
                ++length;
            } else {
                return MatchAlternative(node, at, initial_length);
            }
            node = next;
        }
        return length;
    }

private:
    bool Accepts(Node element, int at) const { return at < size_ && matchone(element, text_[at]); }
    // Positions outside the text count as no word character, so `\b` holds before and after a word
    // that fills the whole text.
    bool IsWordAt(int at) const { return at >= 0 && at < size_ && IsWordChar(text_[at]); }
    bool AtWordBoundary(int at) const { return IsWordAt(at - 1) != IsWordAt(at); }

    int MatchAlternative(Node failed, int at, int length)
    {
        const Node alternative = FindAlternative(failed);
        if (!alternative)
            return kNoMatch;
        return matchpattern(alternative, at >= size_ ? std::max(0, at - length) : at, length);
    }

    // The characters that one occurrence of the element takes.
    int matchonepattern(Node element, int at)
    {
        // At the end of the text even a group that could match nothing is refused.
        if (at >= size_)
            return kNoMatch;
        // Starting from length 0 makes the total that matchpattern returns the group's own share.
        if (element->kind == Kind::Group)
            return matchpattern(element + 1, at, 0);
        return Accepts(element, at) ? 1 : kNoMatch;
    }

    // The characters that exactly `count` occurrences take.
    int MatchTimes(Node element, int count, int at)
    {
        int taken = 0;
        while (count-- > 0) {
            const int one = matchonepattern(element, at + taken);
            if (one == kNoMatch)
                return kNoMatch;
            taken += one;
        }
        return taken;
    }

    int CountOccurrences(Node element, int max, int at)
    {
        int count = 0;
        while (count < max) {
            const int one = matchonepattern(element, at);
            if (one == kNoMatch)
                break;
            ++count;
            if (one == 0) // it would match nothing for ever
                break;
            at += one;
        }
        return count;
    }

    int MatchRest(Node rest, int taken, int at, int length)
    {
        // kNoMatch has to be caught first: as a number it is -1 and would move the match one
        // character back.
        return taken == kNoMatch ? kNoMatch : matchpattern(rest, at + taken, length + taken);
    }

    int MatchOptional(Node element, Node rest, int at, int length)
    {
        // With nothing behind it to decide, the element is taken where it is present: `ab?`
        // matches two characters of "ab" and one of "ac".
        if (EndsList(rest))
            return length + std::max(0, matchonepattern(element, at));
        // `ab?b` on "abb" therefore matches 2 characters and not 3.
        const int without = matchpattern(rest, at, length);
        return without != kNoMatch ? without : MatchRest(rest, matchonepattern(element, at), at, length);
    }

    int MatchRepetition(Node element, Node repetition, int at, int length)
    {
        const Node rest = repetition + 1;
        if (repetition->kind == Kind::Optional)
            return MatchOptional(element, rest, at, length);
        if (repetition->kind == Kind::Times)
            return MatchRest(rest, MatchTimes(element, repetition->min, at), at, length);

        // Tries the largest count first and gives back one occurrence at a time. For `a*ab` on
        // "aaab" a count of 3 leaves only "b", where the rest fails; a count of 2 leaves "ab", and
        // the total is 4. When fewer than `min` occurrences are found, the loop does not run at
        // all.
        for (int count = CountOccurrences(element, repetition->max, at); count >= repetition->min; --count) {
            // Occurrences of a group can differ in length, so a smaller count is measured afresh;
            // any other element takes one character each time.
            const int taken = element->kind == Kind::Group ? MatchTimes(element, count, at) : count;
            if (const int total = MatchRest(rest, taken, at, length); total != kNoMatch)
                return total;
        }
        return kNoMatch;
    }

    std::string_view text_;
    int size_;
    unsigned steps_ = 0;
};

} // namespace

int re_matchp(const CompiledRegex& compiled, std::string_view text, int* length)
{
    text = text.substr(0, text.find('\0'));
    const int size = text.size();
    // A leading "^" is never matched as a node: it is skipped, and offset 0 is the only one tried.
    const bool anchored = compiled.front().kind == Kind::Begin;
    Matcher matcher(text);
    // The offset behind the last character is tried too, so that `$` on "abc" gives 3 with length
    // 0; only an empty match counts there.
    for (int offset = 0; offset <= (anchored ? 0 : size); ++offset) {
        const int matched = matcher.matchpattern(&compiled[anchored ? 1 : 0], offset, 0);
        if (matched != kNoMatch && (offset < size || matched == 0)) {
            *length = std::min(matched, size - offset);
            return offset;
        }
    }
    *length = 0;
    return -1;
}

int re_match(std::string_view pattern, std::string_view text, int* length)
{
    *length = 0;
    const auto compiled = re_compile(pattern);
    // An invalid pattern never reaches re_matchp, which is why the length has been cleared
    // beforehand.
    return compiled ? re_matchp(*compiled, text, length) : -1;
}

} // namespace fw
