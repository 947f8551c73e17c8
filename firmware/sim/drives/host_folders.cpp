/*
 * Keeps the PC folder of each drive and does the file work under both file systems. A drive's path
 * is first resolved by hfs_path against the folder that qln_set_drive published; the other
 * routines take the resulting host path, or a number that stands for an open file or a listing.
 * Small reads are served from a block per open file, and opening, writing or resizing empties the
 * blocks of all files. The power-off hook closes the files and drops the listings, while the
 * folders stay set.
 */
#include "firmware/sim/drives/host_folders.h"

#include "common/time/fat_time.h"
#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/kept.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>

namespace fw {
namespace {

// Positions are signed 32-bit numbers to the firmware.
constexpr uint64_t kMaxFileSize = INT32_MAX;

// The host names a folder while the firmware runs, and neither may wait for the other: it fills the next of several
// texts and then publishes that one.
class Root {
public:
    // Builds a string of its own from the published text. With four texts, the one being read is
    // written again only by the fourth Set after it was published.
    std::string Get() const { return texts_[current_].data(); }

    void Set(std::string_view folder)
    {
        const size_t next = (current_ + 1) % texts_.size();
        auto& text = texts_[next];
        // Writes the terminator after the copy. A folder of 1024 characters or more doesn't fit
        // with its terminator, so the text becomes empty, which reads as a drive without a folder.
        text[folder.size() < text.size() ? folder.copy(text.data(), folder.size()) : 0] = 0;
        current_ = next;
    }

private:
    std::array<std::array<char, 1024>, 4> texts_{};
    std::atomic<size_t> current_ = 0;
};

// Programs read a byte at a time, so reads come from a block that was read ahead.
struct HostFile {
    // `block` holds the file's bytes from block_start on, block_length of them; a length of 0
    // means nothing is held.
    platform::OpenFile file;
    std::array<uint8_t, 4096> block;
    uint32_t block_start = 0;
    uint32_t block_length = 0;
};

// A free entry has number 0 and last_use 0, so hfs_opendir takes free entries before it recycles
// one in use.
struct Listing {
    uint32_t number = 0;
    uint32_t last_use = 0;
    std::string folder;
    std::vector<std::string> names;
    size_t next = 0;
};

QLN_KEPT Root s_root[2];
QLN_KEPT std::array<HostFile, 16> s_files;
QLN_KEPT std::array<Listing, 80> s_listings; // more than the deepest tree that a path of 127 characters can walk
uint32_t s_listing_clock = 0;

HostFile* FindFile(uint32_t number)
{
    // Number 1 is s_files[0] and 16 is s_files[15]; 0 and anything above 16 find nothing.
    return number >= 1 && number <= s_files.size() ? &s_files[number - 1] : nullptr;
}

// Two numbers may be open on one file, and each must see what the other wrote.
void ForgetBlocks()
{
    for (HostFile& file : s_files)
        file.block_length = 0;
}

Listing* FindListing(uint32_t number)
{
    const auto found = std::ranges::find(s_listings, number, &Listing::number);
    // Free entries carry number 0, so the search would match one of them if 0 were not ruled out.
    return number != 0 && found != s_listings.end() ? &*found : nullptr;
}

void ReleaseEverything()
{
    for (HostFile& file : s_files)
        file.file.Close();
    // The listing clock is not reset, so a number kept from before the power-off doesn't match a
    // listing opened soon after it.
    s_listings.fill({});
}
const LifecycleHook kRelease{Lifecycle::PowerOff, ReleaseEverything};

std::string RootOf(HostDrive drive)
{
    return s_root[static_cast<int>(drive)].Get();
}

} // namespace

bool hfs_has_folder(HostDrive drive)
{
    return !RootOf(drive).empty();
}

uint64_t hfs_used(HostDrive drive)
{
    return platform::BytesBelow(RootOf(drive));
}

std::optional<std::string> hfs_path(HostDrive drive, std::string_view path, common::FinalLink final_link)
{
    return common::ResolveDrivePath(RootOf(drive), path, final_link);
}

bool hfs_exists(const std::string& path)
{
    std::error_code ignored;
    // Looks at the link itself, so a dangling one exists here, while hfs_is_folder follows links
    // and says false for it.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

bool hfs_is_folder(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

bool hfs_is_link(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::is_symlink(path, ignored);
}

void hfs_make_private(HostDrive drive, std::string_view path)
{
    using std::filesystem::perms;
    std::error_code ignored; // not every file system has permissions
    if (const auto on_host = hfs_path(drive, path))
        std::filesystem::permissions(*on_host, perms::owner_read | perms::owner_write, ignored);
}

bool hfs_remove(const std::string& path)
{
    std::error_code ignored;
    // Also false when there was nothing to remove; a folder must be empty.
    return std::filesystem::remove(path, ignored);
}

bool hfs_mkdir(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::create_directory(path, ignored);
}

bool hfs_rename(const std::string& from, const std::string& to, std::string_view name)
{
    std::error_code failure;
    // With equal paths only the last name is exchanged: "/pc/a.bas" and the name "A.BAS" give a
    // rename to "/pc/A.BAS". Without this the file would be renamed to itself and keep its
    // spelling.
    std::filesystem::rename(from, from == to ? std::filesystem::path(to).replace_filename(name).string() : to, failure);
    return !failure;
}

uint32_t hfs_open(const std::string& path, platform::FileAccessMode mode)
{
    const auto unused = std::ranges::find_if(s_files, [](const HostFile& file) { return !file.file.IsOpen(); });
    if (unused == s_files.end() || !unused->file.Open(path, mode))
        return 0;
    // Opening may have truncated a file that another number has a block of, and this slot may
    // still hold the block of the file it served before, since closing doesn't empty it.
    ForgetBlocks();
    return unused - s_files.begin() + 1;
}

bool hfs_close(uint32_t number)
{
    HostFile* file = FindFile(number);
    return file && file->file.Close();
}

std::optional<uint32_t> hfs_read(uint32_t number, uint32_t position, void* data, uint32_t length)
{
    HostFile* file = FindFile(number);
    if (!file)
        return std::nullopt;
    if (length > file->block.size())
        return file->file.ReadAt(position, data, length);

    // The whole request must lie in the block. With bytes 0 to 4095 held, 10 bytes at 4090 reach
    // 4100, so a new block is read from 4090 on; single bytes in sequence need one read of the
    // PC's file per 4096.
    if (position < file->block_start || position + length > file->block_start + file->block_length) {
        const auto count = file->file.ReadAt(position, file->block.data(), file->block.size());
        file->block_start = position;
        // Set to 0 on a failed read too, so that the old bytes aren't served under the new
        // block_start.
        file->block_length = count.value_or(0);
        if (!count)
            return std::nullopt;
    }
    const uint32_t offset = position - file->block_start;
    // Shortens the request at the end of the file: if 10 bytes were left, a request for 20 returns
    // 10, and at the very end 0.
    length = std::min(length, file->block_length - offset);
    std::memcpy(data, file->block.data() + offset, length);
    return length;
}

uint32_t hfs_write(uint32_t number, uint32_t position, const void* data, uint32_t length)
{
    HostFile* file = FindFile(number);
    // The sum is made in 64 bits so that it can't wrap. A write that would pass the limit is
    // refused whole, and the caller sees a count of 0.
    if (!file || uint64_t{position} + length > kMaxFileSize)
        return 0;
    ForgetBlocks();
    return file->file.WriteAt(position, data, length);
}

uint32_t hfs_size(uint32_t number)
{
    const HostFile* file = FindFile(number);
    return file ? std::min(file->file.Size(), kMaxFileSize) : 0;
}

bool hfs_resize(uint32_t number, uint32_t size)
{
    HostFile* file = FindFile(number);
    ForgetBlocks();
    return file && file->file.Resize(size);
}

std::optional<HostEntry> hfs_stat(const std::string& path)
{
    const auto status = platform::ExamineFile(path);
    if (!status)
        return std::nullopt;
    return HostEntry{.name = path.substr(path.rfind('/') + 1),
                     .is_folder = status->is_folder,
                     .size = static_cast<uint32_t>(std::min(status->size, kMaxFileSize)),
                     .fat_time = common::PackFatTime(status->modified)};
}

uint32_t hfs_opendir(const std::string& path, bool with_dot_entries)
{
    // Takes the entry that was used longest ago, even if it is still open; its old number then
    // finds nothing. The number comes from the clock, which reads also advance, so numbers are not
    // consecutive.
    Listing& listing = *std::ranges::min_element(s_listings, {}, &Listing::last_use);
    ++s_listing_clock;
    listing = {
        .number = s_listing_clock, .last_use = s_listing_clock, .folder = path, .names = platform::ListFolder(path)};
    if (with_dot_entries)
        listing.names.insert(listing.names.begin(), {".", ".."});
    return listing.number;
}

std::optional<HostEntry> hfs_readdir(uint32_t number)
{
    Listing* listing = FindListing(number);
    if (!listing)
        return std::nullopt;
    listing->last_use = ++s_listing_clock;
    // Names are examined only now, so one that has vanished from the PC since the snapshot is
    // passed over and doesn't end the listing.
    while (listing->next < listing->names.size()) {
        const std::string& name = listing->names[listing->next++];
        if (name == "." || name == "..")
            return HostEntry{.name = name, .is_folder = true};
        // A backslash would be taken for a separator, and the name would then mean another file.
        if (auto entry = hfs_stat(listing->folder + '/' + name); entry && name.find('\\') == name.npos)
            return entry;
    }
    return std::nullopt;
}

void hfs_closedir(uint32_t number)
{
    if (Listing* listing = FindListing(number))
        *listing = {};
}

} // namespace fw

void qln_set_drive(int drive, const char* folder)
{
    if (drive != 0 && drive != 1)
        return;
    // A null folder is treated as an empty one and leaves the drive without a folder. Trailing
    // separators go, but one character is kept so that "/" survives.
    std::string_view name = folder ? folder : "";
    while (name.size() > 1 && common::IsPathSeparator(name.back()))
        name.remove_suffix(1);
    fw::s_root[drive].Set(name);
    if (!name.empty())
        fw::hfs_mkdir(std::string(name));
}
