/*
 * Reads the names in a folder, sorts them, and asks for the status of just those that the pattern
 * accepts, so the result keeps the sorted order.
 */
#include "host/interpreter/storage/file_listing.h"

#include "common/paths/wildcard.h"
#include "platform/open_file.h"

namespace host {

std::vector<FolderEntry> ListMatchingEntries(const std::string& folder, std::string_view pattern)
{
    if (folder.empty() || pattern.find_first_of("/\\") != pattern.npos)
        return {};
    std::vector<std::string> names = platform::ListFolder(folder);
    common::SortFileNames(names);
    const std::string prefix = folder.ends_with('/') ? folder : folder + '/';
    std::vector<FolderEntry> entries;
    for (std::string& name : names) {
        if (!common::MatchesFileName(pattern, name))
            continue;
        const std::optional<platform::FileStatus> status = platform::ExamineFile(prefix + name);
        // An entry whose status cannot be read, such as one deleted since the folder was listed,
        // is left out without an error.
        if (status)
            entries.push_back({std::move(name), status->is_folder, status->size});
    }
    return entries;
}

} // namespace host
