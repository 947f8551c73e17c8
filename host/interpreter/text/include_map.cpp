#include "host/interpreter/text/include_map.h"

#include "common/paths/drive_path.h"
#include "common/text/encoding.h"
#include "host/devices/models/program_folders.h"
#include "host/interpreter/text/directives.h"
#include "host/interpreter/text/program_document.h"
#include "host/interpreter/text/source_line.h"
#include "platform/files.h"

namespace host {
namespace {

// Takes "A:" or "B:" from the front of the path.
Drive TakeDrive(std::string& path)
{
    // A path without a drive belongs to A: and is left unchanged.
    const bool on_b = common::StartsWithIgnoringCase(path, "B:");
    if (on_b || common::StartsWithIgnoringCase(path, "A:"))
        path.erase(0, 2);
    return on_b ? kDriveB : kDriveA;
}

// The board reads ".." at the root as the root, and so must whoever looks for the file that the board will read.
std::string FoldIntoDrive(std::string_view name)
{
    std::string path = CompleteIncludeName(name);
    // TakeDrive removes the drive before folding, and the prefix puts it back so that
    // LocateIncludeFile can find it again. A path that cannot be folded becomes the root.
    const std::string prefix = TakeDrive(path) == kDriveB ? "B:" : "A:";
    std::vector<char> buffer(path.size() + 2);
    return prefix + std::string(common::FoldPath(path, buffer).value_or("/"));
}

void AddIncludedLines(std::string_view name, DirectiveState& program_state)
{
    const std::optional<IncludeFilePaths> paths = LocateIncludeFile(FoldIntoDrive(name));
    const std::optional<std::string> bytes = paths ? platform::ReadFile(paths->on_drive) : std::nullopt;
    // A file that cannot be located or read adds no entries at all.
    if (!bytes)
        return;

    const std::string file_name = std::filesystem::path(paths->on_drive).filename();
    // Breakpoints are kept next to the file on the drive when there is no program folder or when a
    // .bp file already exists there; otherwise they go beside the program.
    const bool keeps_breakpoints_on_drive = paths->beside_program.empty() || platform::IsFile(paths->on_drive + ".bp");
    const IncludedFile& file = g_IncludeLineMap.files[file_name] = {
        common::DecodeTextFile(*bytes), (keeps_breakpoints_on_drive ? paths->on_drive : paths->beside_program) + ".bp"};

    g_IncludeLineMap.origins.push_back({file_name, 0});
    // A comment block ends with its file, so the included file starts with a fresh state, but the
    // debug switch is handed in and taken back afterwards.
    DirectiveState state{.debug_off = program_state.debug_off};
    source::ForEachLine(file.text, [&](std::string_view line, int index) {
        const SourceLineKind kind = ScanDirectiveLine(line, state);
        if (kind == SourceLineKind::Code || kind == SourceLineKind::DebugOff)
            g_IncludeLineMap.origins.push_back({file_name, index + 1});
    });
    program_state.debug_off = state.debug_off;
}

// The pointer leads into the map's own vector, so it must not be kept across a rebuild. Numbers
// outside the map give null.
const LineOrigin* FindOrigin(int core_line)
{
    const std::vector<LineOrigin>& origins = g_IncludeLineMap.origins;
    return core_line >= 1 && core_line <= std::ssize(origins) ? &origins[core_line - 1] : nullptr;
}

} // namespace

void BuildIncludeLineMap(std::string_view program)
{
    g_IncludeLineMap = {};
    DirectiveState state;
    source::ForEachLine(program, [&](std::string_view line, int index) {
        const SourceLineKind kind = ScanDirectiveLine(line, state);
        if (kind == SourceLineKind::Code)
            g_IncludeLineMap.origins.push_back({"", index + 1});
        else if (kind == SourceLineKind::Include)
            AddIncludedLines(source::FirstQuoted(line), state);
    });
}

int FindExpandedLine(std::string_view file, int line)
{
    const std::vector<LineOrigin>& origins = g_IncludeLineMap.origins;
    const auto found = std::ranges::find_if(
        origins, [&](const LineOrigin& origin) { return origin.file == file && origin.line >= line; });
    return found == origins.end() ? 0 : static_cast<int>(found - origins.begin()) + 1;
}

int EditorLineOfCoreLine(int core_line, bool expanded)
{
    if (!expanded)
        return core_line;
    const LineOrigin* origin = FindOrigin(core_line);
    // Zero stands for a line that the editor does not show, either from an included file or
    // outside the map.
    return origin && origin->file.empty() ? origin->line : 0;
}

std::string FormatLineRef(int core_line, bool expanded)
{
    const LineOrigin* origin = expanded ? FindOrigin(core_line) : nullptr;
    // A line outside the map still gets a readable reference, with its core number.
    if (!origin)
        return "line " + std::to_string(core_line);
    return "line " + std::to_string(origin->line) + (origin->file.empty() ? "" : " of " + origin->file);
}

std::optional<IncludeFilePaths> LocateIncludeFile(std::string_view name)
{
    std::string path = CompleteIncludeName(name);
    const Drive drive = TakeDrive(path);
    const std::optional<std::string> on_drive = common::ResolveDrivePath(g_DriveFolders[drive].folder, path);
    // Without a program path the second place is an empty string, which is a valid answer; a path
    // that does not resolve is a failure and rejects both places.
    const std::optional<std::string> beside_program =
        g_ProgramPath.empty()
            ? ""
            : common::ResolveDrivePath(WithClosingSlash(std::filesystem::path(g_ProgramPath).parent_path()), path);
    if (!on_drive || !beside_program)
        return std::nullopt;
    return IncludeFilePaths{drive, *on_drive, *beside_program};
}

} // namespace host
