/*
 * Writes the variable listing in one pass over the slots. Scalars come from the view that
 * ViewScalars() makes for the requested line, while arrays and structures are read from the live
 * slots through StoredValue. A structure is followed by its members, with AddMembers() calling
 * itself for nested ones. Each slot sets scope_ first, and AddLine() puts it at the end of every
 * line for that slot.
 */
#include "firmware/debugger/variable_list.h"

#include "firmware/debugger/variable_history.h"

namespace fw {
namespace {

// Members of a slot's own structure are depth 1; a structure nested below depth 8 is left out.
constexpr int kDeepestMember = 8;

class Listing {
public:
    void AddScalar(const ScalarRecord& record)
    {
        scope_ = record.scope.View();
        const std::string type(TypeWord(record.type));
        AddLine(record.name.View(), record.type & kTypeConstant ? "CONST " + type : type, record.Value().Text());
    }

    void AddArrayOrStructure(VarSlot& slot)
    {
        scope_ = ScopeName(slot.level);
        const StoredValue value = StoredValue::Of(slot);
        const std::string name = SlotDisplayName(slot);
        AddLine(name, TypeWord(value.type),
                value.IsStructure() ? DescribeStructure(value) : "array " + value.BoundsText());
        // In an array of structures a member has no single value, so "P().X" shows the array's
        // bounds instead.
        if (value.IsStructure())
            AddMembers(value.rank ? name + "()" : name, value, value.rank ? "array " + value.BoundsText() : "", 1);
    }

    std::string text;

private:
    static std::string DescribeStructure(const StoredValue& value)
    {
        return "AS " + std::string(g_structtbl[value.struct_type].name.View()) +
               (value.rank ? " " + value.BoundsText() : "");
    }

    // `outer_array` describes the array of structures that the members belong to, if they do.
    void AddMembers(const std::string& prefix, const StoredValue& structure, const std::string& outer_array, int depth)
    {
        for (const TypeMember& definition : g_structtbl[structure.struct_type]) {
            const StoredValue member = structure.Member(definition);
            const std::string name = prefix + "." + std::string(definition.name.View());
            // An array of structures gets one line and is not opened. A single nested structure
            // gets no line of its own, just those of its members.
            if (!member.IsStructure())
                AddLine(name, TypeWord(member.type), DescribeMember(member, outer_array));
            else if (member.rank != 0)
                AddLine(name, TypeWord(member.type), DescribeStructure(member));
            else if (depth < kDeepestMember)
                AddMembers(name, member, outer_array, depth + 1);
        }
    }

    static std::string DescribeMember(const StoredValue& member, const std::string& outer_array)
    {
        // A member array with bound 5 reads "array (5)", and inside an array of structures with
        // bound 3 "array (3) of (5)".
        if (member.rank == 0)
            return outer_array.empty() ? member.Text() : outer_array;
        return (outer_array.empty() ? "array " : outer_array + " of ") + member.BoundsText();
    }

    void AddLine(std::string_view name, std::string_view type, std::string_view value)
    {
        text.append(name).append("\t").append(type).append("\t").append(value).append("\t").append(scope_).append("\n");
    }

    std::string scope_;
};

} // namespace

std::string ListVariablesForDebugger(int lines_back)
{
    const ScalarView view = ViewScalars(lines_back);
    Listing listing;
    if (view.is_partial)
        listing.text = "#partial\n";
    for (int index = 0; index < kVariableSlots; ++index) {
        VarSlot& slot = *g_slotrec[index];
        // The view decides first: a slot that held a scalar at the time shown is listed as that
        // scalar, even if it holds an array now.
        if (view.records[index].InUse())
            listing.AddScalar(view.records[index]);
        else if (IsShownSlot(slot) && (slot.IsArray() || slot.ValueType() == kTypeStruct))
            listing.AddArrayOrStructure(slot);
    }
    // `text` is a member of a local object, so without the move it would be copied.
    return std::move(listing.text);
}

} // namespace fw
