/*
 * Turns a drive path into a normal form in a buffer, or into a PC path below a folder. Both ways
 * split the path with TakeComponent. Folding works on text alone, while resolving consults the
 * file system at each level, first for the spelling and then for links, because the next component
 * is looked up in the folder found so far.
 */
#include "common/paths/drive_path.h"

#include "common/text/ascii.h"

#include <algorithm>
#include <filesystem>

namespace common {
namespace {

namespace fs = std::filesystem;

// Empty when the path is used up.
std::string_view TakeComponent(std::string_view& path)
{
    // Skipping whole runs of separators means that an empty component can only be the end of the
    // path.
    while (!path.empty() && IsPathSeparator(path.front()))
        path.remove_prefix(1);
    const std::string_view component = path.substr(0, std::ranges::find_if(path, IsPathSeparator) - path.begin());
    path.remove_prefix(component.size());
    return component;
}

// Of several names that differ only in case the first in byte order wins, whatever order the folder lists them in.
std::string SpellingIn(const fs::path& folder, std::string_view name)
{
    // The status of the link itself is asked for, so a dangling link still counts as an exact
    // match.
    std::error_code failure;
    if (fs::exists(fs::symlink_status(folder / name, failure)))
        return std::string(name);

    // If the folder cannot be opened, the loop does not run and the name stays as typed.
    std::string found;
    for (fs::directory_iterator entry(folder, failure); !failure && entry != fs::directory_iterator();
         entry.increment(failure)) {
        const std::string candidate = entry->path().filename();
        if (EqualsIgnoringCase(candidate, name) && (found.empty() || candidate < found))
            found = candidate;
    }
    return found.empty() ? std::string(name) : found;
}

// A link that points nowhere counts too: creating a file through it could land anywhere.
bool LinksOutside(const fs::path& path, const fs::path& folder)
{
    std::error_code failure;
    if (!fs::is_symlink(path, failure))
        return false;
    const fs::path target = fs::canonical(path, failure);
    if (failure)
        return true;
    const fs::path root = fs::canonical(folder, failure);
    // Compares whole components, so "/srv/ab" does not pass as lying below "/srv/a".
    return failure || std::ranges::mismatch(root, target).in1 != root.end();
}

} // namespace

std::optional<std::string_view> FoldPath(std::string_view path, std::span<char> buffer)
{
    // Even the root needs two bytes, "/" and the zero.
    if (buffer.size() < 2)
        return std::nullopt;
    size_t length = 0;
    for (std::string_view component; !(component = TakeComponent(path)).empty();) {
        if (component == "..") {
            // Cuts at the slash before the last component: "/a/b" has its last slash at 2, which
            // leaves "/a".
            length = length == 0 ? 0 : std::string_view(buffer.data(), length).rfind('/');
        } else if (component != ".") {
            // The `>=` keeps a byte for the final zero: "/a/b" needs a buffer of 5.
            if (length + 1 + component.size() >= buffer.size())
                return std::nullopt;
            buffer[length++] = '/';
            length += component.copy(&buffer[length], component.size());
        }
    }
    if (length == 0)
        buffer[length++] = '/';
    buffer[length] = 0;
    return std::string_view(buffer.data(), length);
}

std::optional<std::string> ResolveDrivePath(const std::string& folder, std::string_view path, FinalLink final_link)
{
    // System calls end a name at a zero byte, so the path opened would differ from the one
    // examined here.
    if (folder.empty() || path.find('\0') != path.npos)
        return std::nullopt;
    fs::path resolved = folder;
    for (std::string_view component; !(component = TakeComponent(path)).empty();) {
        // Refused even where it would stay inside, as in "a/../b"; FoldPath can remove such
        // components beforehand.
        if (component == "..")
            return std::nullopt;
        if (component == ".")
            continue;
        resolved /= SpellingIn(resolved, component);
        // A link with anything after it, even just a trailing slash, is gone through whatever
        // `final_link` says.
        const bool followed = final_link == FinalLink::Followed || !path.empty();
        if (followed && LinksOutside(resolved, folder))
            return std::nullopt;
    }
    return resolved;
}

} // namespace common
