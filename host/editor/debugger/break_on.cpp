/*
 * Turns the rows of the Break On grid into records and tests those records against the running
 * program. ReadBreakOnGrid copies the gadgets into g_BreakOnRows and disarms a row that changed;
 * EvaluateBreakOnRows then compares a row's present reading with the one it stored before.
 * BuildPinUsageList works the other way and refreshes the lists, values and indexes that the grid
 * shows. ListPinEntries rebuilds g_BreakOnPinEntries, and ReadRow takes a row for a pin only when
 * that map holds its text, so the lists must be built before a pin row can be read.
 */
#include "host/editor/debugger/break_on.h"

#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/devices/models/pin_texts.h"
#include "host/devices/models/pins.h"
#include "host/editor/debugger/command_window.h"
#include "host/editor/debugger/variables_pane.h"
#include "host/editor/debugger/watches.h"
#include "host/interpreter/core/formatting.h"
#include "host/interpreter/core/run/debugging.h"
#include "host/interpreter/core/variables/named_values.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/text/name_spellings.h"
#include "host/toolkit/feature.h"

#include <algorithm>
#include <set>

namespace host {
namespace {

using common::WatchCondition;

std::string g_list_key; // the names of the last build, to refill the lists only when they change

// Lets the index box take "( 3 )" as well as "3". Commas stay, so "1, 2" becomes "1,2".
std::string WithoutBlanksOrBrackets(std::string_view text)
{
    std::string kept;
    for (const char ch : text) {
        if (ch != ' ' && ch != '(' && ch != ')')
            kept += ch;
    }
    return kept;
}

std::string ReadTarget(int row)
{
    std::string target(common::Trim((ui::kBreakOnTarget + row).Text()));
    // One pair of quotes comes off after the trim, so blanks inside the quotes survive. The size
    // test keeps a single quote mark from counting as both ends.
    if (target.size() >= 2 && target.front() == '"' && target.back() == '"')
        target = target.substr(1, target.size() - 2);
    return target;
}

struct RowReading {
    common::WatchedValue value;
    std::string text;
    std::string element; // of a whole array
};

// Gives nothing when the name can't be read at the moment, and the caller then passes over the
// row. value.text is left empty here; EvaluateBreakOnRows fills it from text.
std::optional<RowReading> ReadRow(const BreakOnRow& row)
{
    RowReading reading;
    if (const auto pin = g_BreakOnPinEntries.find(row.variable); pin != g_BreakOnPinEntries.end()) {
        reading.value.number = RefreshPinReading(pin->second);
        reading.text = FormatNumber(reading.value.number);
    } else {
        const std::optional<WatchedReading> watched = ReadWatchedName(row.variable);
        if (!watched)
            return std::nullopt;
        reading.element = watched->element;
        reading.text = watched->value.text;
        reading.value = {{}, watched->value.number, watched->value.is_string};
    }
    return reading;
}

std::string IndexOfElement(std::string_view name)
{
    const size_t open = name.find('(');
    if (open == std::string_view::npos || open == 0)
        return {};
    // Tested before the closing bracket, because a name can have both: "P(2).N(1)" must give "2",
    // not all the text up to the last bracket.
    if (const size_t member = name.find(")."); member != std::string_view::npos)
        return std::string(name.substr(open + 1, member - open - 1));
    if (name.ends_with(')'))
        return std::string(name.substr(open + 1, name.size() - open - 2));
    return {};
}

// A physical pin of 0 means that there is no number to show. GP15 named LED on pin 20 gives "LED
// (pin 20, GP15)", and GP2 without a name gives "GP2 (pin 4)". Each form has a blank before its
// bracket, which IsPinEntry relies on.
std::string PinEntry(int gp, std::string_view name)
{
    const int pin = GetPhysicalPin(gp);
    const std::string gp_name = "GP" + std::to_string(gp);
    if (!name.empty())
        return std::string(name) + (pin ? " (pin " + std::to_string(pin) + ", " + gp_name + ")" : " (" + gp_name + ")");
    return gp_name + (pin ? " (pin " + std::to_string(pin) + ")" : " (on-board)");
}

bool LessIgnoringCase(const std::string& a, const std::string& b)
{
    return common::UpperCase(a) < common::UpperCase(b);
}

std::vector<std::string> ListVariableNames()
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    const auto add = [&](std::string_view key) {
        // The set holds upper case, so two spellings of one name give a single entry, shown in its
        // declared case.
        if (seen.insert(common::UpperCase(key)).second)
            names.push_back(ApplyDeclaredNameCase(key));
    };
    for (const std::string& name : CurrentEngine().WatchableNames())
        add(name);
    std::ranges::sort(names, LessIgnoringCase);
    return names;
}

// Refills the map together with the list, because the text of an entry is the key by which its GP
// number is found again. A pin with two names gets an entry for each.
std::vector<std::string> ListPinEntries()
{
    g_BreakOnPinEntries.clear();
    std::vector<std::string> named;
    std::set<int> named_pins;
    for (const auto& [name, gp] : g_PinNames) {
        if (gp < 0 || gp >= kGpPinCount)
            continue;
        named.push_back(PinEntry(gp, ApplyDeclaredNameCase(name)));
        g_BreakOnPinEntries[named.back()] = gp;
        named_pins.insert(gp);
    }
    // Sorted before the unnamed pins are added, so these follow in order of GP number. A sort of
    // the whole list would put GP10 before GP2.
    std::ranges::sort(named, LessIgnoringCase);
    for (int gp = 0; gp < kGpPinCount; ++gp) {
        const PinMode mode = g_PinState[gp].mode;
        if (mode == PinMode::Off || mode == PinMode::Special || named_pins.contains(gp))
            continue;
        if (!CurrentEngine().CanWatchPin(gp))
            continue;
        named.push_back(PinEntry(gp, {}));
        g_BreakOnPinEntries[named.back()] = gp;
    }
    return named;
}

void FillVariableLists(const std::vector<std::string>& entries)
{
    const std::string key = common::Join(entries, "\n");
    // Keeps the lists as they are while the names stay the same, including an entry that was added
    // just for one row's choice.
    if (key == g_list_key)
        return;
    g_list_key = key;
    for (int row = 0; row < ui::kBreakOnRowCount; ++row) {
        const ui::Combo list = ui::kBreakOnVariable + row;
        const std::string chosen = list.Text();
        // The blank entry must stay first: ClearRow selects index 0 to empty a row.
        std::vector<std::string> items{""};
        items.insert(items.end(), entries.begin(), entries.end());
        auto found = std::ranges::find_if(
            items, [&](const std::string& item) { return common::EqualsIgnoringCase(item, chosen); });
        // A choice that the program no longer offers is added at the end, so the row keeps its
        // variable when the lists change.
        if (found == items.end() && !chosen.empty()) {
            items.push_back(chosen);
            // Adding an item may have moved the vector's storage, so the old iterator can't be
            // used any more.
            found = items.end() - 1;
        }
        const int index = static_cast<int>(found == items.end() ? 0 : found - items.begin());
        list.SetEntries(items);
        list.Select(index);
    }
    FitBreakOnGrid();
}

// Leaves the row ticked, so that the next variable chosen in it isn't switched off. Only the
// gadgets change here; the record follows when the caller reads the grid.
void ClearRow(int row)
{
    (ui::kBreakOnVariable + row).Select(0);
    (ui::kBreakOnIndex + row).SetText("");
    (ui::kBreakOnCondition + row).Select(0);
    (ui::kBreakOnTarget + row).SetText("");
    (ui::kBreakOnEnabled + row).SetTicked(true);
}

// Serves the gadgets of all rows alike. The whole grid is read again, but only a row whose content
// differs loses its stored reading.
void OnGridChange()
{
    ReadBreakOnGrid();
    FitBreakOnGrid();
    BuildPinUsageList();
}

void Start()
{
    // The click handler captures row by value, since it runs after the loop variable is gone.
    for (int row = 0; row < ui::kBreakOnRowCount; ++row) {
        for (const ui::Gadget gadget : {ui::Gadget(ui::kBreakOnVariable + row), ui::Gadget(ui::kBreakOnIndex + row),
                                        ui::Gadget(ui::kBreakOnCondition + row), ui::Gadget(ui::kBreakOnTarget + row),
                                        ui::Gadget(ui::kBreakOnEnabled + row)})
            gadget.OnChange(OnGridChange);
        (ui::kBreakOnClear + row).OnClick([row] {
            ClearRow(row);
            OnGridChange();
        });
    }
}

const ui::Feature kFeature({.start = Start});

} // namespace

// The map alone isn't enough, since it holds only the pins listed last. Otherwise the blank before
// the bracket decides: "GP2 (pin 4)" has one, "A(3)" has none.
bool IsPinEntry(std::string_view text)
{
    return g_BreakOnPinEntries.contains(std::string(text)) || text.find(" (") != std::string_view::npos;
}

std::string GetBreakOnVariable(int row)
{
    const std::string text = (ui::kBreakOnVariable + row).Text();
    // Returned without a change of case, because the text must match its key in
    // g_BreakOnPinEntries exactly.
    if (IsPinEntry(text))
        return text;
    const std::string name = common::UpperCase(common::Trim(text));
    const size_t brackets = name.find("()");
    const std::string index = common::UpperCase(WithoutBlanksOrBrackets((ui::kBreakOnIndex + row).Text()));
    if (brackets == std::string::npos || index.empty())
        return name;
    // The index goes between the brackets: "A()" with "3" gives "A(" + "3" + ")", and "P().X" with
    // "2" gives "P(2).X".
    return name.substr(0, brackets + 1) + index + name.substr(brackets + 1);
}

void ReadBreakOnGrid()
{
    g_BreakOnActive = false;
    for (int row = 0; row < ui::kBreakOnRowCount; ++row) {
        BreakOnRow& record = g_BreakOnRows[row];
        const int choice = (ui::kBreakOnCondition + row).Selected();
        // A row without its tick counts as having no condition, but its variable and target are
        // still kept in the record.
        const WatchCondition condition =
            (ui::kBreakOnEnabled + row).IsTicked() ? common::ToWatchCondition(choice) : WatchCondition::None;
        const std::string variable = GetBreakOnVariable(row);
        const std::string target = ReadTarget(row);
        // The assignment also resets the previous reading and armed. Rows that are the same keep
        // theirs, so reading the grid in the middle of a run doesn't lose what they saw.
        if (variable != record.variable || condition != record.condition || target != record.target)
            record = {variable, condition, target};
        g_BreakOnActive = g_BreakOnActive || (!variable.empty() && condition != WatchCondition::None);
    }
    CurrentEngine().OnBreakOnRowsChanged();
}

// Disarms even the rows that haven't changed, so the first evaluation afterwards only stores
// readings and can't fire on a value left from an earlier run.
void ResetBreakOnState()
{
    ReadBreakOnGrid();
    for (BreakOnRow& row : g_BreakOnRows)
        row.armed = false;
    SetHitBreakOnRow(-1);
}

// Returns the first row that fires, or -1, and writes message only on a hit. A row needs two
// evaluations to fire: the first stores a reading, say 5, and arms it; the next can compare 6 with
// that 5.
int EvaluateBreakOnRows(std::string& message)
{
    int hit = -1;
    for (int index = 0; index < ui::kBreakOnRowCount; ++index) {
        BreakOnRow& row = g_BreakOnRows[index];
        if (row.condition == WatchCondition::None || row.variable.empty())
            continue;
        std::optional<RowReading> reading = ReadRow(row);
        // A row that can't be read keeps its previous reading and its armed state until the name
        // can be read again.
        if (!reading)
            continue;
        reading->value.text = reading->text;
        const common::WatchedValue before{row.previous_text, row.previous_number, row.previous_is_string};
        // Only the first hit is reported, but the loop goes on, so the later rows still store
        // their readings. Otherwise they would compare with an outdated value at the next
        // evaluation.
        if (row.armed && hit < 0 && common::WatchFires(row.condition, row.target, before, reading->value)) {
            hit = index;
            message =
                common::DescribeWatchHit(ApplyDeclaredNameCase(row.variable), row.condition,
                                         ApplyDeclaredNameCase(reading->element), row.previous_text, reading->text);
            if (g_BreakOnPinEntries.contains(row.variable))
                message += ", changed on the Zedu picture while this line ran";
        }
        row.armed = true;
        row.previous_text = reading->text;
        row.previous_number = reading->value.number;
        row.previous_is_string = reading->value.is_string;
    }
    return hit;
}

// An inactive row gives an empty watch instead of being left out, so the position in the result is
// always the row's number.
std::vector<BreakOnWatch> GetBreakOnWatches()
{
    std::vector<BreakOnWatch> watches;
    for (const BreakOnRow& row : g_BreakOnRows) {
        const bool active = row.condition != WatchCondition::None && !row.variable.empty();
        watches.push_back(active ? BreakOnWatch{row.variable, static_cast<int>(row.condition), row.target}
                                 : BreakOnWatch{});
    }
    return watches;
}

std::string FormatBreakOnHit(std::string_view text)
{
    constexpr std::string_view kPrefix = "Break On: ";
    if (!text.starts_with(kPrefix))
        return std::string(text);
    const size_t name_end = text.find(' ', kPrefix.size());
    if (name_end == std::string_view::npos)
        return std::string(text);
    std::string result =
        std::string(kPrefix) + ApplyDeclaredNameCase(text.substr(kPrefix.size(), name_end - kPrefix.size()));
    std::string_view rest = text.substr(name_end);
    const size_t at = rest.find(" at ");
    const size_t bracket = rest.find(" (");
    // An " at " behind the first bracket isn't taken for the element's name. With "Break On: A()
    // changed at A(3) (was 4)" the name is "A()" and the element "A(3)", and both get their
    // declared case.
    if (at != std::string_view::npos && at < bracket) {
        const size_t element_end = rest.find(" (", at + 4);
        result.append(rest.substr(0, at + 4));
        // Without a bracket after the element the length is a huge number, which substr cuts at
        // the end of the text.
        result += ApplyDeclaredNameCase(rest.substr(at + 4, element_end - at - 4));
        rest = element_end == std::string_view::npos ? std::string_view() : rest.substr(element_end);
    }
    return result.append(rest);
}

// Reads the grid first, so the answer fits what is on screen; this also notifies the engine. A row
// without its tick doesn't count.
bool HasBreakRowOnPin()
{
    ReadBreakOnGrid();
    return std::ranges::any_of(g_BreakOnRows, [](const BreakOnRow& row) {
        return row.condition != WatchCondition::None && IsPinEntry(row.variable);
    });
}

bool NoBreakRowOnPin()
{
    return !HasBreakRowOnPin();
}

// The gadgets are emptied first, because ResetBreakOnState fills the records from them.
void ResetBreakOnRows()
{
    for (int row = 0; row < ui::kBreakOnRowCount; ++row)
        ClearRow(row);
    ResetBreakOnState();
    FitBreakOnGrid();
}

// gp is used as an index without a check. The map supplies only 0 to kGpPinCount - 1. Modes
// without a case of their own read as a level, 1 or 0.
double RefreshPinReading(int gp)
{
    const PinState& pin = g_PinState[gp];
    switch (pin.mode) {
    case PinMode::AnalogIn: return pin.volts;
    case PinMode::Counting: return ReadCountingPin(gp);
    case PinMode::Pwm: return pin.pwm_duty;
    default: return pin.level ? 1 : 0;
    }
}

std::string BreakOnValueText(std::string_view name)
{
    if (name.empty())
        return {};
    if (const auto pin = g_BreakOnPinEntries.find(std::string(name)); pin != g_BreakOnPinEntries.end())
        return FormatNumber(RefreshPinReading(pin->second));
    return CurrentEngine().BreakOnValue(name);
}

void BuildPinUsageList()
{
    if (!ui::kBreakOnVariable.Exists())
        return;
    std::vector<std::string> entries = ListVariableNames();
    // Also refills the pin map, which BreakOnValueText needs for the values below.
    std::ranges::move(ListPinEntries(), std::back_inserter(entries));
    FillVariableLists(entries);

    for (int row = 0; row < ui::kBreakOnRowCount; ++row) {
        const std::string name = GetBreakOnVariable(row);
        const std::string value = BreakOnValueText(name);
        if ((ui::kBreakOnValue + row).Text() != value)
            (ui::kBreakOnValue + row).SetText(value);
        std::string index = IndexOfElement(name);
        // A whole array has no index in its name, so the one last used is shown, or nothing if
        // there is none.
        if (name.ends_with("()"))
            index = CurrentEngine().LastUsedIndex(name).value_or(index);
        if ((ui::kBreakOnLastIndex + row).Text() != index)
            (ui::kBreakOnLastIndex + row).SetText(index);
    }
}

} // namespace host
