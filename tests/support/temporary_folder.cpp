/*
 * Gives tests a folder with a unique name, and wraps the platform's file functions so that their
 * failures become exceptions.
 */
#include "tests/support/temporary_folder.h"

#include "platform/files.h"

#include <cstdlib>
#include <stdexcept>

namespace test {

TemporaryFolder::TemporaryFolder()
{
    // mkdtemp fills in the six X's in place, so afterwards the pattern is the folder's real path.
    std::string pattern = std::filesystem::temp_directory_path() / "quillon-test-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create " + pattern);
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    // With an error code, a file system error in remove_all does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void PutFile(const std::filesystem::path& path, std::string_view contents)
{
    std::filesystem::create_directories(path.parent_path());
    if (!platform::WriteFileAtomically(path, contents))
        throw std::runtime_error("cannot write " + path.string());
}

std::string GetFile(const std::filesystem::path& path)
{
    if (auto contents = platform::ReadFile(path))
        return *contents;
    throw std::runtime_error("cannot read " + path.string());
}

} // namespace test
