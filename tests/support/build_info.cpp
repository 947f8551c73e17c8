#include "tests/support/build_info.h"

#include "common/text/split.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sys/statvfs.h>
#include <unistd.h>

namespace test {
namespace {

constexpr const char* kMemoryFolder = "/dev/shm";
// Room for the flash images of many parallel tests; a container's small default is left alone.
constexpr uint64_t kMemoryFolderRoom = uint64_t{1} << 30;

bool MemoryFolderHasRoom()
{
    struct statvfs space {};
    return access(kMemoryFolder, W_OK | X_OK) == 0 && statvfs(kMemoryFolder, &space) == 0 &&
           uint64_t{space.f_bavail} * space.f_frsize >= kMemoryFolderRoom;
}

} // namespace

std::filesystem::path SourceFolder()
{
    return QUILLON_SOURCE_DIR;
}

std::filesystem::path BuiltProgramFolder()
{
    return std::filesystem::path(QUILLON_BINARY_DIR) / "bin";
}

std::filesystem::path DriverPath(std::string_view name)
{
    return std::filesystem::path(QUILLON_BINARY_DIR) / "tests" / name;
}

std::vector<std::string> BuiltEditions()
{
    return common::SplitWords(QUILLON_BUILT_EDITIONS);
}

bool IsEditionBuilt(std::string_view edition)
{
    return std::ranges::count(BuiltEditions(), edition) > 0;
}

bool IsHostBuilt()
{
    return QUILLON_BUILT_HOST;
}

void UseTestEnvironment()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Every fresh core writes and syncs a whole 16 MB flash image; on a disk that parallel tests share, that costs
    // more than most tests themselves. Their scratch folders are in memory instead.
    if (MemoryFolderHasRoom())
        setenv("TMPDIR", kMemoryFolder, 0);
}

} // namespace test
