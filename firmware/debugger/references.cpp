/*
 * Resolves an expression such as "P.X(2)" to a stored value, or to a text that tells the user why
 * it cannot. The parser reads from left to right: the unread text shrinks while the result narrows
 * from a variable to an element or a member. Plain variables can also be looked up as they were
 * some lines ago, in the recorded history. EvaluateForDebugger turns the outcome into the text to
 * show.
 */
#include "firmware/debugger/references.h"

#include "common/text/ascii.h"
#include "common/text/split.h"
#include "firmware/debugger/variable_history.h"

#include <charconv>
#include <cstring>

namespace fw {
namespace {

constexpr char kNotAReference[] = "(only a variable or an array element, on the firmware core)";
constexpr char kIsArray[] = "(an array: give an element)";

// Both views point into the parser's text and must not outlive it. Without a suffix the type is 0,
// which fits a variable of any type.
struct Name {
    std::string_view written; // with its suffix
    std::string_view bare;
    int suffix_type;

    bool Fits(int type) const { return suffix_type == 0 || (type & suffix_type); }
};

// Gives null for a name that is too long, unknown, not to be shown or of another type than its
// suffix says.
VarSlot* FindShownSlot(const Name& name)
{
    const int index = name.bare.size() <= kMaxNameLength ? FindSlotByName(name.bare) : -1;
    return index >= 0 && IsShownSlot(*g_slotrec[index]) && name.Fits(g_slotrec[index]->type) ? g_slotrec[index]
                                                                                             : nullptr;
}

// The innermost one, since the level that was running then is not recorded.
const ScalarRecord* FindEarlierScalar(const Name& name, int lines_back)
{
    const ScalarRecord* found = nullptr;
    for (const ScalarRecord& record : ViewScalars(lines_back).records) {
        // strnlen stops at the size of the field, so a name that fills it needs no closing zero.
        if (record.InUse() &&
            std::string_view(record.slot_name, strnlen(record.slot_name, kSlotNameSize)) == name.bare &&
            name.Fits(record.type) && (!found || record.level > found->level))
            found = &record;
    }
    return found;
}

std::string CountDimensions(int rank)
{
    return std::to_string(rank) + (rank == 1 ? " dimension" : " dimensions");
}

// Each step returns false once it has found a problem.
class ReferenceParser {
public:
    ReferenceParser(std::string_view expression, int lines_back)
        : text_(common::UpperCase(expression)), rest_(text_), lines_back_(lines_back)
    {
    }

    DebugReference Parse()
    {
        // Text left over after a complete reference, as in "A B", makes the whole expression
        // invalid. The value may already be set by then, so callers must look at the problem
        // first.
        if (ReadVariable() && ReadMembers() && !common::Trim(rest_).empty())
            Fail(kNotAReference);
        // A plain return would copy, since the result is a member and not a local variable.
        return std::move(result_);
    }

private:
    bool Fail(std::string problem)
    {
        result_.problem = std::move(problem);
        return false;
    }

    bool FailMissing(const Name& name) { return Fail("(no variable " + std::string(name.written) + " here)"); }

    // Skips blanks even when the wanted character is not there, and takes the character only if it
    // is.
    bool Accept(char wanted)
    {
        rest_ = common::TrimLeft(rest_);
        const bool is_there = rest_.starts_with(wanted);
        rest_.remove_prefix(is_there ? 1 : 0);
        return is_there;
    }

    // The name may come back empty or begin with a digit; callers test for that. "A%" gives "A%"
    // as written and "A" as the bare name, provided that SuffixType knows the sign.
    Name TakeName(bool with_dots)
    {
        rest_ = common::TrimLeft(rest_);
        const auto continues = [&](char ch) {
            return common::IsLetterOrDigit(ch) || ch == '_' || (with_dots && ch == '.');
        };
        const size_t length = std::ranges::find_if_not(rest_, continues) - rest_.begin();
        const int suffix_type = length > 0 && length < rest_.size() ? SuffixType(rest_[length]) : 0;
        const Name name{rest_.substr(0, length + (suffix_type != 0)), rest_.substr(0, length), suffix_type};
        rest_.remove_prefix(name.written.size());
        return name;
    }

    // A dot belongs to the name, unless what stands before it is a structure.
    Name TakeVariableName()
    {
        // The short name is tried first. For "P.X" with a structure P this returns P and leaves
        // ".X" for ReadMembers; otherwise the text is rewound and "P.X" is taken as one name.
        const std::string_view start = rest_;
        const Name base = TakeName(false);
        if (const VarSlot* slot = base.bare.empty() ? nullptr : FindShownSlot(base);
            slot && slot->ValueType() == kTypeStruct)
            return base;
        rest_ = start;
        return TakeName(true);
    }

    bool ReadVariable()
    {
        const Name name = TakeVariableName();
        if (name.bare.empty() || common::IsDigit(name.bare[0]))
            return Fail(kNotAReference);
        VarSlot* slot = FindShownSlot(name);
        // Only plain variables are looked up in the history; arrays and structures come from their
        // slot even when lines_back_ is set. A name without a slot today counts as plain, so a
        // variable that has gone since can still be found in an earlier line.
        const bool is_compound = slot && (slot->IsArray() || slot->ValueType() == kTypeStruct);
        if (lines_back_ > 0 && !is_compound) {
            const ScalarRecord* record = FindEarlierScalar(name, lines_back_);
            if (!record)
                return FailMissing(name);
            result_.value = record->Value();
        } else if (slot) {
            result_.value = StoredValue::Of(*slot);
        } else {
            return FailMissing(name);
        }

        const std::string written(name.written);
        const StoredValue& value = result_.value;
        // Caught here, while the name is still known, so that the message can show how to go on.
        if (value.IsStructure() && common::Trim(rest_).empty())
            return Fail(value.rank ? "(an array of structures: give an element, e.g. " + written + "(1).member)"
                                   : "(a structure: give a member, e.g. " + written + ".member)");
        return ReadIndices(value.IsStructure() ? "" : written + " has ");
    }

    bool ReadMembers()
    {
        // Each pass goes one level down, so nested structures work, and the loop ends at the first
        // member that is not a structure. Indices are read before the next test, because a member
        // may itself be an array.
        while (result_.value.IsStructure()) {
            if (!Accept('.'))
                return Fail("(a structure: give a member)");
            const Name name = TakeName(false);
            const TypeMember* member = FindStructMember(result_.value.struct_type, name.bare);
            if (!member)
                return Fail("(" + std::string(g_structtbl[result_.value.struct_type].name.View()) + " has no member " +
                            std::string(name.written) + ")");
            result_.value = result_.value.Member(*member);
            if (!ReadIndices(""))
                return false;
        }
        return true;
    }

    // Goes from an array to the element that its indices name.
    bool ReadIndices(const std::string& subject)
    {
        // A reference to the result itself: assigning to it below is what moves the parser on to
        // the element.
        StoredValue& array = result_.value;
        if (!Accept('('))
            return array.rank == 0 || Fail(kIsArray);
        if (Accept(')')) {
            // Empty brackets name a whole array. That works once in a reference, and the array
            // needs an element, because element 0 stands in for it while the rest is parsed.
            if (array.rank == 0 || array.ElementCount() < 1 || result_.whole_array)
                return Fail("(give an element)");
            // Must come before the next line, which overwrites the array with its element.
            result_.whole_array = array;
            array = array.Element(0);
            return true;
        }

        // One place more than the dimensions allowed, so that one index too many is still read and
        // then reported as a wrong count. The loop's limit keeps it from going past that.
        int64_t indices[kMaxDimensions + 1];
        int count = 0;
        do {
            if (!ReadIndex(indices[count++]))
                return false;
        } while (count <= kMaxDimensions && Accept(','));
        // The closing bracket may be missing, so "A(3" already gives a value.
        Accept(')');
        if (count != array.rank)
            return Fail("(" + subject + CountDimensions(array.rank) + ")");

        int position = 0;
        // The first index varies fastest, so the sum starts from the last. With extents 4 and 3
        // and a base of 0, A(1,2) gives 2, then 2 * 4 + 1 = 9.
        for (int dimension = count - 1; dimension >= 0; --dimension) {
            // Compared in 64 bits, before the cast below could cut a large index down to one that
            // seems to fit.
            if (indices[dimension] < g_OptionBase || indices[dimension] > array.bounds[dimension])
                return Fail("(index out of bounds)");
            position = position * array.Extent(dimension) + static_cast<int>(indices[dimension]) - g_OptionBase;
        }
        array = array.Element(position);
        return true;
    }

    // A whole number, or a numeric variable.
    bool ReadIndex(int64_t& index)
    {
        rest_ = common::TrimLeft(rest_);
        index = -1; // where the number is too large to read
        // The end pointer decides, not the error code: for a number too large it stands behind the
        // digits while index keeps its -1. If it has not moved there is no number, and a variable
        // is tried.
        if (const char* end = std::from_chars(rest_.data(), rest_.data() + rest_.size(), index).ptr;
            end != rest_.data()) {
            rest_.remove_prefix(end - rest_.data());
            return true;
        }
        const Name name = TakeName(true);
        if (name.bare.empty())
            return Fail(kNotAReference);
        VarSlot* slot = FindShownSlot(name);
        if (!slot || slot->IsArray() || !(slot->type & kTypeNumber))
            return FailMissing(name);
        // A float is rounded to the nearest whole number, 2.5 to 3. One that is too large, or not
        // a number, leaves index at -1.
        if (slot->type & kTypeInteger)
            index = *static_cast<const int64_t*>(slot->Data());
        else if (const double number = *static_cast<const double*>(slot->Data()); std::abs(number) < INT32_MAX)
            index = std::llround(number);
        return true;
    }

    // Must stay declared before rest_, which is initialised as a view of it. Upper-casing it here
    // lets names be typed in any letter case.
    const std::string text_;
    std::string_view rest_;
    const int lines_back_;
    DebugReference result_;
};

} // namespace

DebugReference FindDebugReference(std::string_view expression, int lines_back)
{
    return ReferenceParser(expression, lines_back).Parse();
}

DebugValueText EvaluateForDebugger(std::string_view expression, int lines_back)
{
    const DebugReference reference = FindDebugReference(expression, lines_back);
    // Tested before the problem and the value, since the value of a whole array is only its first
    // element and must not be shown as the answer.
    if (reference.whole_array)
        return {reference.whole_array->IsStructure() ? "(give an element)" : kIsArray, false};
    if (!reference.problem.empty())
        return {reference.problem, false};
    return {reference.value.Text(), true};
}

} // namespace fw
