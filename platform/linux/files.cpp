/*
 * Reads, replaces and patches whole files, with two ways to survive being killed midway.
 * WriteFileAtomically fills a temporary file beside the target and renames it over the target; the
 * temporary's name carries the process number, by which RemoveLeftoverTemporaryFiles later tells
 * whether its writer has gone. PatchFileAtomically appends a journal, writes the pieces in place
 * and cuts the journal off. FinishPatch must run before the file is next used, to replay or drop a
 * journal that was left behind.
 */
#include "platform/files.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// One write may take fewer bytes than it was given, so this repeats with the rest. On failure
// errno is still that of the write.
bool WriteAll(int file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = TEMP_FAILURE_RETRY(write(file, bytes.data(), bytes.size()));
        if (written < 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// Renaming over a link would replace the link itself, so the real file is looked up first. A path
// that cannot be resolved, such as that of a new file, is used as it is.
std::filesystem::path FollowLinks(const std::filesystem::path& path)
{
    std::error_code failure;
    const auto target = std::filesystem::canonical(path, failure);
    return failure ? path : target;
}

constexpr std::string_view kTemporaryPrefix = ".quillon-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr int kMostEntriesExamined = 100'000;

// Atomic, so that threads naming files at the same moment get different numbers.
constinit std::atomic<unsigned> g_serial;

// Beside the target, because a rename is atomic only within one file system.
std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target)
{
    // Ample, so the result needs no check: prefix 9, process number up to 11, dash 1, serial up to
    // 10, suffix 4 and the final zero make 36.
    char name[64];
    NameTemporaryFile(name);
    return target.parent_path() / name;
}

bool IsDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process that wrote a temporary file of TemporaryNameBeside's form, or nothing for any other name.
std::optional<pid_t> WriterOf(std::string_view name)
{
    if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix))
        return std::nullopt;
    // ".quillon-4321-7.tmp" is cut to "4321-7", which gives 4321. A process number too large for
    // pid_t makes from_chars fail, and the file then counts as not ours.
    name.remove_prefix(kTemporaryPrefix.size());
    name.remove_suffix(kTemporarySuffix.size());
    const size_t dash = name.find('-');
    pid_t writer = 0;
    if (dash == std::string_view::npos || !IsDigits(name.substr(0, dash)) || !IsDigits(name.substr(dash + 1)) ||
        std::from_chars(name.data(), name.data() + dash, writer).ec != std::errc{} || writer <= 0)
        return std::nullopt;
    return writer;
}

// Our own files are still being written, and a process that runs may be another Quillon writing beside us.
bool IsGone(pid_t process)
{
    // Signal 0 delivers nothing and only tests for the process. A failure with EPERM means that it
    // runs under another user, so ESRCH alone counts as gone.
    return process != getpid() && kill(process, 0) != 0 && errno == ESRCH;
}

// A journal of PatchFileAtomically: for each piece its offset, its length and its bytes, then this trailer.
struct JournalEnd {
    // The bytes before this trailer, which the checksum covers too.
    uint64_t body_size;
    uint64_t checksum;
    uint64_t magic;
};
constexpr uint64_t kJournalMagic = 0x4C4E524A4E4C51; // "QLNJRNL"

// FNV-1a over whole words, then over the bytes that are left.
uint64_t Checksum(std::string_view bytes)
{
    constexpr uint64_t kPrime = 0x100000001B3;
    uint64_t hash = 0xCBF29CE484222325;
    // 20 bytes make two words and four single bytes. The words are copied out because the text may
    // start at an address not aligned for them.
    for (; bytes.size() >= sizeof(uint64_t); bytes.remove_prefix(sizeof(uint64_t))) {
        uint64_t word;
        std::memcpy(&word, bytes.data(), sizeof word);
        hash = (hash ^ word) * kPrime;
    }
    // Without the cast a byte of 0x80 or more could be sign-extended and change the upper bits of
    // the hash as well.
    for (const char c : bytes)
        hash = (hash ^ static_cast<uint8_t>(c)) * kPrime;
    return hash;
}

void PutWord(std::string& out, uint64_t word)
{
    out.append(reinterpret_cast<const char*>(&word), sizeof word);
}

bool WriteAllAt(int file, std::string_view bytes, off_t offset)
{
    while (!bytes.empty()) {
        const ssize_t written = TEMP_FAILURE_RETRY(pwrite(file, bytes.data(), bytes.size(), offset));
        if (written <= 0)
            return false;
        bytes.remove_prefix(written);
        offset += written;
    }
    return true;
}

// Reaching the end of the file before `count` bytes is a failure, not a short result.
bool ReadAllAt(int file, char* bytes, size_t count, off_t offset)
{
    while (count > 0) {
        const ssize_t got = TEMP_FAILURE_RETRY(pread(file, bytes, count, offset));
        if (got <= 0)
            return false;
        bytes += got;
        count -= got;
        offset += got;
    }
    return true;
}

std::string MakeJournal(std::span<const FilePiece> pieces)
{
    std::string journal;
    for (const FilePiece& piece : pieces) {
        PutWord(journal, piece.offset);
        PutWord(journal, piece.bytes.size());
        journal.append(piece.bytes);
    }
    // Computed before the trailer is appended, so both values describe the body alone. One piece
    // of 5 bytes gives a body of 8 + 8 + 5 = 21 and a journal of 45.
    const JournalEnd end{.body_size = journal.size(), .checksum = Checksum(journal), .magic = kJournalMagic};
    journal.append(reinterpret_cast<const char*>(&end), sizeof end);
    return journal;
}

// The pieces of a whole journal, each inside the file; nothing when it is cut short, damaged or not one.
std::optional<std::vector<FilePiece>> ReadJournal(std::string_view body, size_t file_size)
{
    // The pieces point into `body`, which must outlive them. An empty body gives an empty list
    // rather than nothing.
    std::vector<FilePiece> pieces;
    while (!body.empty()) {
        uint64_t place[2];
        if (body.size() < sizeof place)
            return std::nullopt;
        std::memcpy(place, body.data(), sizeof place);
        body.remove_prefix(sizeof place);
        const auto [offset, length] = place;
        // The offset is tested first, so that the last subtraction cannot wrap. In a file of 100
        // bytes, offset 98 with length 3 is refused, as only 2 bytes remain, and the whole journal
        // with it.
        if (length > body.size() || offset > file_size || length > file_size - offset)
            return std::nullopt;
        pieces.push_back({offset, body.substr(0, length)});
        body.remove_prefix(length);
    }
    return pieces;
}

// Errors that say the file could not grow; overwriting bytes it already has may still work.
bool IsDiskFull(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

} // namespace

std::optional<std::string> ReadFile(const std::filesystem::path& path)
{
    // Tested before opening, because opening a pipe that has no writer would wait for one.
    if (!IsFile(path))
        return std::nullopt;
    const int file = TEMP_FAILURE_RETRY(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file < 0)
        return std::nullopt;

    std::string contents;
    char block[16384];
    ssize_t count;
    while ((count = TEMP_FAILURE_RETRY(read(file, block, sizeof block))) > 0)
        contents.append(block, count);
    close(file);
    // The loop ends with 0 at the end of the file and below 0 on an error, when the part already
    // read is dropped.
    return count == 0 ? std::optional(std::move(contents)) : std::nullopt;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view contents, FileAccess access)
{
    const auto target = FollowLinks(path);
    struct stat old;
    const bool exists = stat(target.c_str(), &old) == 0;
    // A rename asks for write permission on the folder only, so without this test a read-only file
    // would be replaced.
    if (exists && (!S_ISREG(old.st_mode) || ::access(target.c_str(), W_OK) != 0)) {
        errno = EACCES;
        return false;
    }

    const auto temporary = TemporaryNameBeside(target);
    // The user's umask narrows 0666 further.
    const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0666;
    unlink(temporary.c_str()); // left by a killed process that had our number
    const int file = TEMP_FAILURE_RETRY(open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (file < 0)
        return false;
    // fchmod ignores the umask, so the old permissions come back exactly. An OwnerOnly file keeps
    // 0600 whatever the old one had.
    if (exists && access == FileAccess::Usual)
        fchmod(file, old.st_mode & 07777);

    // The data must reach the disk before the rename does, or a crash could leave the target's
    // name on an incomplete file.
    const bool written = WriteAll(file, contents) && fdatasync(file) == 0;
    // close comes first in the condition, so that the file is closed even when writing failed.
    if (close(file) == 0 && written && rename(temporary.c_str(), target.c_str()) == 0)
        return true;
    // unlink may overwrite errno, which the caller is to read.
    const int reason = errno;
    unlink(temporary.c_str());
    errno = reason;
    return false;
}

bool NameTemporaryFile(std::span<char> name)
{
    const int length = std::snprintf(name.data(), name.size(), "%.*s%d-%u%.*s", int(kTemporaryPrefix.size()),
                                     kTemporaryPrefix.data(), int(getpid()), g_serial++, int(kTemporarySuffix.size()),
                                     kTemporarySuffix.data());
    // snprintf returns the length it needed without the final zero, so a length equal to the
    // buffer's size already means a cut name.
    return length > 0 && size_t(length) < name.size();
}

int RemoveLeftoverTemporaryFiles(const std::filesystem::path& folder, int depth)
{
    namespace fs = std::filesystem;
    std::error_code failure;
    int removed = 0;
    int examined = 0;
    for (fs::recursive_directory_iterator entry(folder, fs::directory_options::skip_permission_denied, failure), end;
         !failure && entry != end && ++examined <= kMostEntriesExamined; entry.increment(failure)) {
        // Entries directly in the folder have depth 0, so a `depth` of 0 enters no subfolder and 1
        // enters one level.
        if (entry.depth() >= depth)
            entry.disable_recursion_pending();
        const std::optional<pid_t> writer = WriterOf(entry->path().filename().native());
        std::error_code ignored;
        if (writer && entry->symlink_status(ignored).type() == fs::file_type::regular && IsGone(*writer) &&
            fs::remove(entry->path(), ignored))
            ++removed;
    }
    return removed;
}

bool PatchFile(const std::filesystem::path& path, size_t file_size, size_t offset, std::string_view bytes)
{
    // O_NONBLOCK makes opening a pipe that has no reader fail instead of wait.
    const int file = TEMP_FAILURE_RETRY(open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
    if (file < 0)
        return false;
    // The conditions run in order, so nothing is written unless the size matches.
    const bool written = lseek(file, 0, SEEK_END) == static_cast<off_t>(file_size) &&
                         lseek(file, static_cast<off_t>(offset), SEEK_SET) >= 0 && WriteAll(file, bytes);
    return close(file) == 0 && written;
}

bool IsFile(const std::filesystem::path& path)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

bool IsFolder(const std::filesystem::path& path)
{
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

bool EnsureFolder(const std::filesystem::path& path)
{
    std::error_code ignored;
    // Its result is also false when the folder was already there, so IsFolder decides instead.
    std::filesystem::create_directories(path, ignored);
    return IsFolder(path);
}

// The pieces must lie inside `file_size`, since ReadJournal refuses a journal with one that does
// not. Killed while the journal is being written, the file still has its old bytes and the journal
// is dropped; killed later, the journal is whole and can be replayed.
bool PatchFileAtomically(const std::filesystem::path& path, size_t file_size, std::span<const FilePiece> pieces)
{
    const int file = TEMP_FAILURE_RETRY(open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
    if (file < 0)
        return false;
    const off_t end = static_cast<off_t>(file_size);
    bool written = lseek(file, 0, SEEK_END) == end;
    if (!written)
        errno = EINVAL;
    if (written) {
        if (!WriteAllAt(file, MakeJournal(pieces), end)) {
            const int reason = errno;
            // A partial journal is cut off first. `written` stays true only if that worked and
            // space was the trouble, and the pieces then go in place unprotected.
            written = ftruncate(file, end) == 0 && IsDiskFull(reason);
            errno = reason;
        }
    }
    // A failure here leaves the journal on the file, so that FinishPatch can complete the patch.
    for (size_t i = 0; written && i < pieces.size(); ++i)
        written = WriteAllAt(file, pieces[i].bytes, static_cast<off_t>(pieces[i].offset));
    written = written && ftruncate(file, end) == 0;
    const int reason = errno;
    const bool closed = close(file) == 0;
    errno = reason;
    return closed && written;
}

void FinishPatch(const std::filesystem::path& path, size_t file_size)
{
    const int file = TEMP_FAILURE_RETRY(open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
    if (file < 0)
        return;
    const off_t size = lseek(file, 0, SEEK_END);
    const off_t start = static_cast<off_t>(file_size);
    JournalEnd end{};
    if (size > start && size - start >= off_t{sizeof end} &&
        ReadAllAt(file, reinterpret_cast<char*>(&end), sizeof end, size - off_t{sizeof end})) {
        std::string body;
        // For a file of 1000 bytes found to be 1045 long, the body must be 45 - 24 = 21. Testing
        // this before the resize keeps a stray number from asking for a huge buffer.
        if (end.magic == kJournalMagic && end.body_size == uint64_t(size - start) - sizeof end) {
            body.resize(end.body_size);
            if (!ReadAllAt(file, body.data(), body.size(), start) || Checksum(body) != end.checksum)
                body.clear();
        }
        // A rejected body is empty here and yields no pieces. Replaying pieces that were already
        // in place just writes the same bytes again.
        if (const auto pieces = ReadJournal(body, file_size)) {
            for (const FilePiece& piece : *pieces)
                WriteAllAt(file, piece.bytes, static_cast<off_t>(piece.offset));
        }
    }
    // Whatever lies beyond `file_size` goes, journal or not, so the caller must give the file's
    // true size.
    if (size > start)
        static_cast<void>(ftruncate(file, start));
    close(file);
}

} // namespace platform
