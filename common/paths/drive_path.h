// From a path on a board's drive to a path on the PC, for both engines.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace common {

constexpr bool IsPathSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Folds a path into the form "/a/b", or "/": empty components and "." go, and ".." takes the component before it
// along, but never leaves the root. Allocates nothing. The result lies in `buffer`, followed by a zero; there is none
// when it does not fit.
std::optional<std::string_view> FoldPath(std::string_view path, std::span<char> buffer);

// Whether a symbolic link in the last place will be gone through, or is itself the thing to remove or examine.
enum class FinalLink { Followed, Itself };

// Where `path` lies below the drive's folder. A board's drives ignore letter case and the PC's do not, so each
// component is looked up exactly, then ignoring ASCII case; one that does not exist stays as it was typed.
// There is no result for a path that would leave the folder, by a ".." or through a symbolic link.
std::optional<std::string> ResolveDrivePath(const std::string& folder, std::string_view path,
                                            FinalLink final_link = FinalLink::Followed);

} // namespace common
