// The core numbers the lines of a program after it has expanded the #INCLUDE files and dropped the comments.
// This map leads from those numbers back to the editor and to the included files.
#pragma once

#include "host/devices/models/drive_folders.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct LineOrigin {
    std::string file; // without its folder; empty for the editor's own text
    int line;         // from 1; 0 for the line that marks the start of an included file
};

struct IncludedFile {
    std::string text;
    std::string breakpoint_path;
};

struct IncludeLineMap {
    std::vector<LineOrigin> origins; // line n of the expanded program is at n - 1
    std::map<std::string, IncludedFile> files;
};

inline IncludeLineMap g_IncludeLineMap;

// A file that cannot be read adds no lines.
void BuildIncludeLineMap(std::string_view program);

// The first line of the expanded program that comes from that line of the file or from a later one, or 0.
// An empty name stands for the editor's text.
int FindExpandedLine(std::string_view file, int line);

// A line of the program that an engine runs, in the editor's text: the same line unless the program is `expanded`
// from its #INCLUDE files, 0 for a line that the editor does not hold.
int EditorLineOfCoreLine(int core_line, bool expanded);

// "line 12", or "line 3 of lib.inc" for a line of an `expanded` program.
std::string FormatLineRef(int core_line, bool expanded);

// Where the PC would hold the file that an #INCLUDE names. Neither need exist.
struct IncludeFilePaths {
    Drive drive;
    std::string on_drive;
    std::string beside_program; // empty while the program is untitled
};

// Nothing for a name that leads out of either folder.
std::optional<IncludeFilePaths> LocateIncludeFile(std::string_view name);

} // namespace host
