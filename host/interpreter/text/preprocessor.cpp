/*
 * Expands a program file into one text. AddFile passes each line through ScanDirectiveLine, which
 * decides whether it is copied, stored as a define or replaced by an included file. An #INCLUDE
 * calls AddFile again, so its lines land where the directive stood and share the defines and the
 * directive state. After an error the remaining lines are skipped and the result is empty.
 */
#include "host/interpreter/text/preprocessor.h"

#include "common/paths/drive_path.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/storage/drive_paths.h"
#include "host/interpreter/text/directives.h"
#include "host/interpreter/text/source_line.h"
#include "platform/files.h"

namespace host {
namespace {

class Preprocessor {
public:
    explicit Preprocessor(const std::string& base_folder) : base_folder_(base_folder) {}

    void AddFile(const std::string& path)
    {
        const std::string pc_path = ResolveBasicPath(path);
        // Nothing is read when resolving the path has already left an error.
        const std::optional<std::string> bytes = ErrorPending() ? std::nullopt : platform::ReadFile(pc_path);
        if (!Require(bytes.has_value(), "File not found: " + path))
            return;
        for (const std::string& line : common::SplitLines(common::DecodeTextFile(*bytes))) {
            if (!ErrorPending())
                AddLine(common::Trim(common::ReplaceAll(line, "\t", " ")));
        }
        // A comment block left open at the end of an included file must not swallow the lines that
        // follow the #INCLUDE.
        state_.in_comment_block = false;
    }

    // Moves the text out, so it can be called once.
    std::string TakeText() { return std::move(text_); }
    size_t DefineCount() const { return defines_.size(); }

private:
    void AddLine(std::string_view line)
    {
        switch (ScanDirectiveLine(line, state_)) {
        case SourceLineKind::Code:
        // Only the defines met so far apply, so a #DEFINE has no effect on the lines above it.
        case SourceLineKind::Comment: text_ += ApplyDefines(line, defines_) + "\n"; break;
        // Kept as a comment instead of being dropped, so the line still has its place in the text.
        case SourceLineKind::DebugOff: text_ += "'" + std::string(line) + "\n"; break;
        case SourceLineKind::Define: AddDefine(line); break;
        case SourceLineKind::Include: AddInclude(line); break;
        case SourceLineKind::Dropped: break;
        }
    }

    void AddDefine(std::string_view line)
    {
        const std::optional<Define> define = ParseDefine(line);
        if (Require(define.has_value(), "Syntax error: #DEFINE \"from\", \"to\""))
            defines_.push_back(*define);
    }

    void AddInclude(std::string_view line)
    {
        const std::string name = CompleteIncludeName(source::FirstQuoted(line));
        // Includes go one level deep, which is why a bool is enough and can simply be reset
        // afterwards.
        if (!Require(!in_included_file_, "#INCLUDE inside an #INCLUDE file") ||
            !Require(std::ranges::count(line, '"') >= 2, "Syntax error") ||
            !Require(common::EndsWithIgnoringCase(name, ".inc"), "must be a .inc file"))
            return;
        // Indexing is in range because the check above leaves at least the four characters of
        // ".inc".
        const bool is_absolute = name[1] == ':' || common::IsPathSeparator(name[0]);
        in_included_file_ = true;
        // Joined as is, so the folder must end in a separator: "A:/games/" and "lib.inc" give
        // "A:/games/lib.inc".
        AddFile(is_absolute ? name : base_folder_ + name);
        in_included_file_ = false;
    }

    // A reference, so the caller's string must outlive this object.
    const std::string& base_folder_;
    DirectiveState state_;
    std::vector<Define> defines_;
    bool in_included_file_ = false;
    std::string text_;
};

} // namespace

std::string PreprocessProgramFile(const std::string& path, const std::string& base_folder, size_t* define_count)
{
    Preprocessor preprocessor(base_folder);
    preprocessor.AddFile(path);
    // Written even when an error makes the returned text empty.
    if (define_count)
        *define_count = preprocessor.DefineCount();
    return ErrorPending() ? "" : preprocessor.TakeText();
}

} // namespace host
