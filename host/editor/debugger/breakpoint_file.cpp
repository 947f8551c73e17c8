/*
 * Keeps a program's breakpoints and Break On rows in a text file beside it. SaveBreakpointFile
 * formats what the editor and the grid hold, compares that with the rows on disk, and asks before
 * it writes or deletes. OfferSavedBreakpoints goes the other way: it clears what is set, finds the
 * saved lines by their text with FindMovedLine, and fills the grid from the condition rows.
 * LoadBreakpointsForFile places the rows of an included file in the expanded program instead of
 * the editor. Saving and searching both use the form that TrimmedLine gives, so a change to it
 * affects files already saved.
 */
#include "host/editor/debugger/breakpoint_file.h"

#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/bridge/core/core_table.h"
#include "host/devices/models/core_link.h"
#include "host/editor/debugger/break_on.h"
#include "host/editor/debugger/breakpoints.h"
#include "host/editor/debugger/command_window.h"
#include "host/editor/editor_text.h"
#include "host/editor/markers.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/text/include_map.h"
#include "host/interpreter/text/program_document.h"
#include "host/toolkit/main_gadgets.h"
#include "platform/files.h"

#include <filesystem>

namespace host {
namespace {

constexpr std::string_view kTitle = "Quillon";
// The fields of a C row: on, condition, variable and target.
constexpr size_t kMostFields = 4;

std::string FileNameOf(std::string_view path)
{
    return std::filesystem::path(path).filename().string();
}

// A breakpoint still finds its line after a change of indentation, but not after blanks are added
// inside the line.
std::string TrimmedLine(std::string_view line)
{
    return std::string(common::Trim(common::ReplaceAll(line, "\t", " ")));
}

std::vector<std::string> EditorLines()
{
    std::vector<std::string> lines;
    for (int line = 0; line < GetEditorLineCount(); ++line)
        lines.push_back(TrimmedLine(GetEditorLine(line)));
    return lines;
}

std::vector<std::string> TextLines(std::string_view text)
{
    std::vector<std::string> lines;
    for (std::string& line : common::Split(text, '\n'))
        lines.push_back(TrimmedLine(line));
    return lines;
}

// "A(3)" is element 3 of the array A(); a pin entry such as "GP2 (pin 4)" keeps its blank before the bracket.
std::pair<std::string, std::string> SplitElement(const std::string& variable)
{
    const size_t open = variable.find('(');
    // The tests for 0 and npos must come before the last one, which reads the character in front
    // of the bracket.
    if (open == 0 || open == std::string::npos || variable.find("()") != std::string::npos || variable[open - 1] == ' ')
        return {variable, ""};
    if (variable.ends_with(')'))
        return {variable.substr(0, open) + "()", variable.substr(open + 1, variable.size() - open - 2)};
    // An element's member: "P(2).X" splits into "P().X" and "2", which GetBreakOnVariable joins
    // again.
    if (const size_t member = variable.find(")."); member != std::string::npos && member > open)
        return {variable.substr(0, open + 1) + variable.substr(member), variable.substr(open + 1, member - open - 1)};
    return {variable, ""};
}

void ChooseVariable(int row, const std::string& variable)
{
    const ui::Combo list = ui::kBreakOnVariable + row;
    std::vector<std::string> entries = list.Entries();
    // A list that hasn't been filled yet lacks the blank entry, which has to be at index 0 for
    // ClearRow.
    if (entries.empty())
        entries.emplace_back();
    auto found = std::ranges::find_if(
        entries, [&](const std::string& entry) { return common::EqualsIgnoringCase(entry, variable); });
    // A saved name may be missing from the list, so it is added and can be selected.
    // FillVariableLists later keeps it as the row's choice.
    if (found == entries.end()) {
        entries.push_back(variable);
        list.SetEntries(entries);
        found = entries.end() - 1;
    }
    list.Select(static_cast<int>(found - entries.begin()));
}

// Takes the text behind "C ". From "1|4|A(3)|10" the loop cuts "1", "4" and "A(3)", and what is
// left, "10", is the target. Only the first three bars separate fields, so a target may contain
// bars itself. A row that is refused returns before any gadget is touched.
bool ApplyConditionRow(int row, std::string_view text)
{
    std::vector<std::string> fields;
    for (size_t at = 0; fields.size() + 1 < kMostFields;) {
        const size_t bar = text.find('|', at);
        if (bar == std::string_view::npos)
            return false;
        fields.emplace_back(text.substr(at, bar - at));
        text.remove_prefix(bar + 1);
    }
    fields.emplace_back(text);
    if (fields[2].empty())
        return false;

    const auto [variable, index] = SplitElement(fields[2]);
    (ui::kBreakOnIndex + row).SetText(index);
    ChooseVariable(row, variable);
    (ui::kBreakOnCondition + row).Select(std::atoi(fields[1].c_str()));
    (ui::kBreakOnTarget + row).SetText(fields[3]);
    (ui::kBreakOnEnabled + row).SetTicked(fields[0] != "0");
    return true;
}

} // namespace

std::string BreakpointFilePath(std::string_view program_path)
{
    return program_path.empty() ? std::string() : std::string(program_path) + ".bp";
}

std::string FormatBreakpointRows()
{
    std::string rows;
    // Breakpoint lines count from 1, but GetEditorLine counts from 0.
    for (const int line : GetBreakpointLines())
        rows += "B " + std::to_string(line) + "|" + TrimmedLine(GetEditorLine(line - 1)) + "\n";
    for (int row = 0; row < ui::kBreakOnRowCount; ++row) {
        // Empty rows aren't written, so the rows below them move up when the file is loaded.
        if ((ui::kBreakOnVariable + row).Text().empty())
            continue;
        // The condition comes from the gadget and not from g_BreakOnRows, where a row without its
        // tick has lost it. A negative selection is written as 0.
        rows += "C " + std::string((ui::kBreakOnEnabled + row).IsTicked() ? "1" : "0") + "|" +
                std::to_string(std::max((ui::kBreakOnCondition + row).Selected(), 0)) + "|" + GetBreakOnVariable(row) +
                "|" + (ui::kBreakOnTarget + row).Text() + "\n";
    }
    return rows;
}

// Drops the heading and the CR before a line end, so that the result can be compared directly with
// FormatBreakpointRows. A file that can't be read gives the same empty text as one without rows.
std::string ReadBreakpointRows(const std::string& path)
{
    const std::optional<std::string> bytes = path.empty() ? std::nullopt : platform::ReadFile(path);
    if (!bytes)
        return {};
    std::string_view text = *bytes;
    // A UTF-8 byte order mark would hide the "B " or "C " of a first row.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::string rows;
    for (std::string& line : common::Split(text, '\n')) {
        if (line.ends_with('\r'))
            line.pop_back();
        if (line.starts_with("B ") || line.starts_with("C "))
            rows += line + "\n";
    }
    return rows;
}

int FindMovedLine(int line, std::string_view text, const std::vector<std::string>& trimmed_lines)
{
    const int count = static_cast<int>(trimmed_lines.size());
    // An empty text would match any blank line nearby, so here only the number counts, if the
    // program has such a line.
    if (text.empty())
        return line >= 1 && line <= count ? line : 0;
    // Outside the program the nearest lines are those at its end, so the search starts there.
    line = std::clamp(line, 1, std::max(count, 1));
    for (int distance = 0; line - distance >= 1 || line + distance <= count; ++distance) {
        for (const int candidate : {line - distance, line + distance}) {
            if (candidate >= 1 && candidate <= count && trimmed_lines[candidate - 1] == text)
                return candidate;
        }
    }
    return 0;
}

void SaveBreakpointFile()
{
    if (g_ProgramPath.empty() || !ui::kCodeEditor.Exists())
        return;
    const std::string path = BreakpointFilePath(g_ProgramPath);
    const std::string current = FormatBreakpointRows();
    const std::string saved = platform::IsFile(path) ? ReadBreakpointRows(path) : "";
    // Covers a program that has neither breakpoints nor a file, since both texts are empty then.
    if (current == saved)
        return;

    const std::string program = FileNameOf(g_ProgramPath);
    // Reached only when the file still holds rows, because two empty texts have returned above.
    if (current.empty()) {
        if (ShowMessageDialog(kTitle, "No breakpoints are set now.\nDelete the breakpoints saved for " + program + "?",
                              DialogButtons::YesNo) == DialogAnswer::Yes) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
        return;
    }

    // The line break in front lets the first row be counted like the others. A "B " within a
    // line's text has no line break before it and isn't counted.
    const std::string rows = "\n" + current;
    const auto count = [&](std::string_view mark) {
        int found = 0;
        for (size_t at = rows.find(mark); at != std::string::npos; at = rows.find(mark, at + 1))
            ++found;
        return found;
    };
    const int conditions = count("\nC ");
    std::string question = std::to_string(count("\nB ")) + " breakpoint(s)";
    if (conditions > 0)
        question += " and " + std::to_string(conditions) + " conditional breakpoint row(s)";
    question += " set in " + program + ".\nSave them for next time?";
    if (ShowMessageDialog(kTitle, question, DialogButtons::YesNo) != DialogAnswer::Yes)
        return;

    // The heading starts with a semicolon, so ReadBreakpointRows skips it and it plays no part in
    // the comparison.
    const std::string text =
        "; Quillon breakpoints for " + program + " (B line|text, C on|break on|variable|target)\r\n" + current;
    if (!platform::WriteFileAtomically(path, text))
        return void(ShowMessageDialog(kTitle, "Cannot write " + path));
    SetStatusText("Breakpoints saved in " + FileNameOf(path));
}

// g_ProgramPath and the editor must already hold the program that was opened, since the saved
// lines are looked up in the editor's text.
void OfferSavedBreakpoints()
{
    const std::string path = BreakpointFilePath(g_ProgramPath);
    const std::string rows = ReadBreakpointRows(path);
    if (rows.empty())
        return;
    if (ShowMessageDialog(kTitle, "Breakpoints are saved for " + FileNameOf(g_ProgramPath) + ".\nLoad them?",
                          DialogButtons::YesNo) != DialogAnswer::Yes)
        return;

    // Done only after a Yes; with any other answer the present markers and rows stay.
    ClearBreakpointMarkers();
    ResetBreakOnRows();
    const std::vector<std::string> lines = EditorLines();
    int loaded = 0;
    int not_placed = 0;
    int conditions = 0;
    for (const std::string& row : common::Split(rows, '\n')) {
        const size_t bar = row.find('|');
        if (row.starts_with("B ") && bar != std::string::npos) {
            const int line = FindMovedLine(std::atoi(row.c_str() + 2), std::string_view(row).substr(bar + 1), lines);
            // Only a line whose text wasn't found counts as not placed. One that already has a
            // marker, or can't hold one, is passed over and is in neither count.
            if (line == 0) {
                ++not_placed;
            } else if (!HasBreakpointMarker(line) && CanHoldBreakpoint(line)) {
                SetBreakpointMarker(line, true);
                ++loaded;
            }
        } else if (row.starts_with("C ") && conditions < ui::kBreakOnRowCount &&
                   ApplyConditionRow(conditions, std::string_view(row).substr(2))) {
            // Also the number of the next grid row to fill. It goes up only for a row that was
            // accepted, so a bad one leaves no gap.
            ++conditions;
        }
    }

    // The map is rebuilt once, after all the markers are set. The grid is read after its lists are
    // refreshed, which takes the loaded rows into g_BreakOnRows and tells the engine.
    RebuildRoutineBreakpointMap();
    BuildPinUsageList();
    ReadBreakOnGrid();
    FitBreakOnGrid();
    std::string status = std::to_string(loaded) + " breakpoint(s)";
    if (conditions > 0)
        status += " and " + std::to_string(conditions) + " conditional row(s)";
    status += " loaded from " + FileNameOf(path);
    if (not_placed > 0)
        status += " - " + std::to_string(not_placed) + " couldn't be placed (their line was changed or deleted)";
    SetStatusText(status);
}

int LoadBreakpointsForFile(const std::string& file_name)
{
    const auto file = g_IncludeLineMap.files.find(file_name);
    // Without the core's breakpoint function there is nothing to set, so the file isn't even read.
    if (file == g_IncludeLineMap.files.end() || !g_CoreApi.qln_dbg_break)
        return 0;
    const std::string rows = ReadBreakpointRows(file->second.breakpoint_path);
    const std::vector<std::string> lines = TextLines(file->second.text);
    int count = 0;
    for (const std::string& row : common::Split(rows, '\n')) {
        const size_t bar = row.find('|');
        if (!row.starts_with("B ") || bar == std::string::npos)
            continue;
        // Searches the text that the include map holds for this file, not the editor, and the
        // result is a line of that file.
        int line = FindMovedLine(std::atoi(row.c_str() + 2), std::string_view(row).substr(bar + 1), lines);
        if (line == 0)
            continue;
        std::string header = common::UpperCase(lines[line - 1]);
        if (header.starts_with("STATIC "))
            header.erase(0, 7);
        if (header.starts_with("SUB ") || header.starts_with("FUNCTION "))
            ++line;
        // A line with no place in the expanded program gives 0 and isn't counted.
        if (const int expanded = FindExpandedLine(file_name, line); expanded != 0) {
            NoteExpandedBreakpoint(expanded);
            ++count;
        }
    }
    return count;
}

} // namespace host
