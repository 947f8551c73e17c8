// Loaded into a program with LD_PRELOAD, this cuts its writes to the files of one folder short, as a kill or a full
// disk would. Every call that changes a file there (a write, a truncation, a rename into it) is counted:
//   CUT_WRITES_FOLDER=F  the folder, as an absolute path without links
//   CUT_WRITES_AT=N      the Nth such call, and those after it, do not happen
//   CUT_WRITES_HOW=kill  the process is killed instead of making the call (the default); "full" fails the call with
//                        ENOSPC instead, and lets the program go on
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <string>
#include <string_view>
#include <sys/uio.h>
#include <unistd.h>

namespace {

int calls = 0;

std::string_view Setting(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool InFolder(std::string_view path)
{
    const std::string_view folder = Setting("CUT_WRITES_FOLDER");
    return !folder.empty() && path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

bool IsInFolder(int file)
{
    char link[64];
    char target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", file);
    const ssize_t length = readlink(link, target, sizeof target);
    return length > 0 && InFolder({target, size_t(length)});
}

// False when the call must fail.
bool MayChange(bool in_folder)
{
    if (!in_folder)
        return true;
    const int at = std::atoi(std::string(Setting("CUT_WRITES_AT")).c_str());
    if (at <= 0 || ++calls < at)
        return true;
    if (Setting("CUT_WRITES_HOW") != "full")
        kill(getpid(), SIGKILL);
    errno = ENOSPC;
    return false;
}

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

#pragma GCC visibility push(default)
extern "C" {

ssize_t write(int file, const void* data, size_t count)
{
    static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    return MayChange(IsInFolder(file)) ? next(file, data, count) : -1;
}

ssize_t pwrite(int file, const void* data, size_t count, off_t offset)
{
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return MayChange(IsInFolder(file)) ? next(file, data, count, offset) : -1;
}

ssize_t pwrite64(int file, const void* data, size_t count, off_t offset)
{
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
    return MayChange(IsInFolder(file)) ? next(file, data, count, offset) : -1;
}

ssize_t writev(int file, const iovec* pieces, int count)
{
    static const auto next = Next<ssize_t (*)(int, const iovec*, int)>("writev");
    return MayChange(IsInFolder(file)) ? next(file, pieces, count) : -1;
}

ssize_t pwritev(int file, const iovec* pieces, int count, off_t offset)
{
    static const auto next = Next<ssize_t (*)(int, const iovec*, int, off_t)>("pwritev");
    return MayChange(IsInFolder(file)) ? next(file, pieces, count, offset) : -1;
}

int ftruncate(int file, off_t length)
{
    static const auto next = Next<int (*)(int, off_t)>("ftruncate");
    return MayChange(IsInFolder(file)) ? next(file, length) : -1;
}

int ftruncate64(int file, off_t length)
{
    static const auto next = Next<int (*)(int, off_t)>("ftruncate64");
    return MayChange(IsInFolder(file)) ? next(file, length) : -1;
}

int rename(const char* from, const char* to)
{
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    return MayChange(InFolder(to)) ? next(from, to) : -1;
}

} // extern "C"
#pragma GCC visibility pop
