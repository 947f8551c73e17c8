/*
 * Serves one FAT interface from two sources. Locate turns a typed path into a volume and a folded
 * path; a usable USB target then goes to sector_fat, and a card target goes through fat_resolve to
 * a path on the PC, which the hfs_ routines work on. Once a file or listing is open, its handle
 * alone tells which side owns it. The current volume and one current directory per volume are
 * shared by the path routines, so f_chdrive, f_chdir and f_mount change what later relative paths
 * mean.
 */
#include "firmware/sim/drives/fat.h"

#include "common/text/ascii.h"
#include "firmware/editions/edition.h"
#include "firmware/sim/drives/disk.h"
#include "firmware/sim/drives/host_folders.h"
#include "firmware/sim/drives/sector_fat/sector_fat.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace fw {
namespace {

using common::FinalLink;

constexpr size_t kMaxFatPath = 589;

// Indexed by volume number and held without the "B:" or "C:" prefix. Only folded paths and "/" are
// copied in, so an entry fits the same limit as Target::folded.
char s_cwd[2][kMaxFatPath + 1] = {"/", "/"};
int s_curvol = kCardVolume;

// The USB drive's volume is read when it is mounted, and serves nothing after the drive has gone.
bool UsbVolumeReady()
{
    return sector_fat::IsMounted() && !(disk_status(kUsbDisk) & kDiskNotInitialised);
}

// Takes the volume's prefix off the path.
std::optional<int> TakeVolume(std::string_view& path)
{
    // "C:/x" has its colon at 1 and leaves "/x" on the USB volume; "AB:/x" has it at 2 and names
    // no volume. A path without a colon, the empty one included, stays on the current volume, so
    // path[0] is read only when there is a character.
    const size_t colon = path.find(':');
    if (colon == path.npos)
        return s_curvol;
    const char letter = common::ToUpper(path[0]);
    path.remove_prefix(colon + 1);
    if (colon == 1 && (letter == 'B' || letter == '0'))
        return kCardVolume;
    if (colon == 1 && (letter == 'C' || letter == '1'))
        return kUsbVolume;
    return std::nullopt;
}

// A path taken apart: its volume and its folded form there. Plain data, since a USB transfer may end in a reboot.
struct Target {
    // Checked before the other members are relied on: after FR_INVALID_DRIVE the volume is still
    // the card's, by default and not by choice.
    FRESULT problem = FR_OK;
    int volume = kCardVolume;
    char folded[kMaxFatPath + 1] = {};

    bool OnUsb() const { return volume == kUsbVolume; }
    std::string_view path() const { return folded; }
};

// Joins a relative path to its own volume's current directory, not to that of the current volume:
// with "/LIB" current on C:, "C:a" is folded from "/LIB/a" even while B: is chosen.
Target Locate(std::string_view path)
{
    Target target;
    const std::optional<int> volume = TakeVolume(path);
    if (!volume) {
        target.problem = FR_INVALID_DRIVE;
        return target;
    }
    target.volume = *volume;
    const bool absolute = !path.empty() && common::IsPathSeparator(path.front());
    const std::string_view base = absolute ? "" : s_cwd[*volume];
    char joined[2 * kMaxFatPath + 2];
    // Counts the directory, the slash between and the path before any of them is copied, as the
    // length of the path is up to the caller. An overlong path is reported as a bad name.
    if (base.size() + 1 + path.size() > sizeof joined) {
        target.problem = FR_INVALID_NAME;
        return target;
    }
    char* end = std::copy(base.begin(), base.end(), joined);
    *end++ = '/';
    end = std::copy(path.begin(), path.end(), end);
    if (!common::FoldPath({joined, size_t(end - joined)}, target.folded))
        target.problem = FR_INVALID_NAME;
    else if (target.OnUsb() && !UsbVolumeReady())
        target.problem = FR_NOT_READY;
    return target;
}

// When `problem` is set by fat_resolve, both strings are empty, so callers look at it before they
// use either.
struct Place {
    FRESULT problem = FR_OK;
    std::string on_volume;
    std::string on_host;

    bool IsRoot() const { return on_volume == "/"; }
    bool HasParent() const { return hfs_is_folder(on_host.substr(0, on_host.rfind('/'))); }
    // Tells a missing last name from a missing folder above it: for "/a/b", FR_NO_FILE if "/a" is
    // a folder, else FR_NO_PATH.
    FRESULT WhyMissing() const { return HasParent() ? FR_NO_FILE : FR_NO_PATH; }
};

// A place in the card's folder.
Place fat_resolve(const Target& target, FinalLink final_link = FinalLink::Followed)
{
    if (target.problem)
        return {target.problem};
    // The Sync request moves no data here. It serves as the test that the card is in and has been
    // initialised since it was last taken out.
    if (target.OnUsb() || disk_ioctl(kCardDisk, DiskRequest::Sync, nullptr) != RES_OK)
        return {FR_NOT_READY};
    const auto on_host = hfs_path(HostDrive::B, target.path(), final_link);
    return on_host ? Place{FR_OK, std::string(target.path()), *on_host} : Place{FR_INVALID_NAME};
}

// The place of something that must exist and not be the root.
Place FindEntry(const Target& target, FinalLink final_link)
{
    // With FinalLink::Itself a dangling link still counts as an entry, because hfs_exists doesn't
    // follow links. That lets f_unlink and f_is_link reach one.
    Place place = fat_resolve(target, final_link);
    if (!place.problem && place.IsRoot())
        place.problem = FR_INVALID_NAME;
    else if (!place.problem && !hfs_exists(place.on_host))
        place.problem = place.WhyMissing();
    return place;
}

Place FindDirectory(const Target& target)
{
    Place place = fat_resolve(target);
    if (!place.problem && !hfs_is_folder(place.on_host))
        place.problem = FR_NO_PATH;
    return place;
}

FRESULT CheckAccess(const FIL& file, int needed)
{
    if (!file.handle)
        return FR_INVALID_OBJECT;
    // Each bit in `needed` must have been asked for at opening, so a file opened for writing alone
    // can't be read.
    return (file.flags & needed) == needed ? FR_OK : FR_DENIED;
}

void fill_info(FILINFO& info, const HostEntry& entry)
{
    // The assignment zeroes the whole of fname, and the copy stops at 127 characters, so the text
    // stays terminated. An empty entry gives the empty name that ends a listing.
    info = {.is_directory = entry.is_folder, .fsize = entry.size, .fat_time = entry.fat_time};
    entry.name.copy(info.fname, sizeof info.fname - 1);
}

} // namespace

FRESULT f_mount(const char* volume)
{
    std::string_view path = volume;
    const std::optional<int> number = TakeVolume(path);
    if (!number)
        return FR_INVALID_DRIVE;
    // The directory goes back to the root before the mount is tried, so it is reset even when the
    // mount then fails.
    std::strcpy(s_cwd[*number], "/");
    if (*number == kUsbVolume)
        return sector_fat::Mount(kUsbDisk);
    return disk_initialize(kCardDisk) & kDiskNotInitialised ? FR_NOT_READY : FR_OK;
}

FRESULT f_chdrive(const char* volume)
{
    std::string_view path = volume;
    const std::optional<int> number = TakeVolume(path);
    // A bad volume leaves the choice alone, and so does text without a colon, which stands for the
    // current volume.
    s_curvol = number.value_or(s_curvol);
    return number ? FR_OK : FR_INVALID_DRIVE;
}

int f_getdrive()
{
    return s_curvol;
}

FRESULT f_chdir(const char* path)
{
    // Changes the directory of the volume that the path names but not the current volume: after
    // f_chdir("C:/x") on B:, f_getcwd still reports B:'s directory.
    const Target target = Locate(path);
    if (target.OnUsb() && !target.problem) {
        const FRESULT problem = sector_fat::IsDirectory(target.path());
        if (!problem)
            std::strcpy(s_cwd[kUsbVolume], target.folded);
        return problem;
    }
    const Place place = FindDirectory(target);
    if (!place.problem)
        std::strcpy(s_cwd[target.volume], place.on_volume.c_str());
    return place.problem;
}

FRESULT f_getcwd(char* text, uint32_t size)
{
    const char* prefix = !kEdition.is_rp2350 ? "" : s_curvol == kCardVolume ? "B:" : "C:";
    // The comparison is >= to leave room for the terminator: "B:" and "/" are 3 characters and
    // need a size of 4.
    if (std::strlen(prefix) + std::strlen(s_cwd[s_curvol]) >= size)
        return FR_NOT_ENOUGH_CORE;
    std::strcpy(text, prefix);
    std::strcat(text, s_cwd[s_curvol]);
    return FR_OK;
}

FRESULT f_getfree(const char* volume, uint32_t& free_clusters)
{
    const Target target = Locate(volume);
    if (target.OnUsb() && !target.problem)
        return sector_fat::CountFreeClusters(free_clusters);
    if (const FRESULT problem = fat_resolve(target).problem)
        return problem;
    // Used bytes round down to whole clusters: 100,000 bytes are 3 clusters, which leaves
    // 1,048,573. The cap keeps the subtraction from wrapping when the PC folder holds more than
    // the simulated card could.
    free_clusters = kFatClusterCount - std::min<uint64_t>(hfs_used(HostDrive::B) / kFatClusterSize, kFatClusterCount);
    return FR_OK;
}

FRESULT f_getgeometry(const char* volume, uint32_t& cluster_bytes, uint32_t& clusters)
{
    const Target target = Locate(volume);
    if (target.OnUsb() && !target.problem) {
        sector_fat::Geometry geometry{};
        const FRESULT problem = sector_fat::GetGeometry(geometry);
        cluster_bytes = geometry.cluster_bytes;
        clusters = geometry.clusters;
        return problem;
    }
    // The card's figures are constants and are filled in without asking whether the card is in;
    // only a problem with the path itself is returned.
    cluster_bytes = kFatClusterSize;
    clusters = kFatClusterCount;
    return target.problem;
}

FRESULT f_open(FIL& file, const char* path, int flags)
{
    // Cleared before anything can fail, so a refused open on the card leaves handle 0, which the
    // other file routines take as closed.
    file = {};
    const Target target = Locate(path);
    if (target.OnUsb() && !target.problem) {
        const FRESULT problem = sector_fat::Open(file.handle, target.path(), flags, file.size);
        file.flags = flags;
        file.position = (flags & FA_OPEN_APPEND) == FA_OPEN_APPEND ? file.size : 0;
        return problem;
    }
    const Place place = fat_resolve(target);
    if (place.problem)
        return place.problem;
    // FA_OPEN_APPEND is 0x30 and contains FA_OPEN_ALWAYS, 0x10, so opening to append also creates
    // a missing file.
    const bool create = flags & (FA_CREATE_ALWAYS | FA_OPEN_ALWAYS);
    if (hfs_is_folder(place.on_host))
        return create ? FR_DENIED : FR_NO_FILE;
    if (!hfs_exists(place.on_host) && !(create && place.HasParent()))
        return place.WhyMissing();

    file.handle =
        hfs_open(place.on_host,
                 {.write = (flags & FA_WRITE) != 0, .create = create, .truncate = (flags & FA_CREATE_ALWAYS) != 0});
    if (!file.handle)
        return FR_DENIED;
    file.flags = flags;
    file.size = hfs_size(file.handle);
    // Both bits of 0x30 must be present. A plain test for non-zero would also send an
    // FA_OPEN_ALWAYS file to its end.
    file.position = (flags & FA_OPEN_APPEND) == FA_OPEN_APPEND ? file.size : 0;
    return FR_OK;
}

FRESULT f_close(FIL& file)
{
    if (!file.handle)
        return FR_INVALID_OBJECT;
    // The handle is cleared before the close is tried, so the file counts as closed even if that
    // fails, and a second f_close gets FR_INVALID_OBJECT.
    const uint32_t handle = std::exchange(file.handle, 0);
    if (sector_fat::IsOwnHandle(handle))
        return sector_fat::Close(handle);
    return hfs_close(handle) ? FR_OK : FR_DISK_ERR;
}

FRESULT f_read(FIL& file, void* data, uint32_t length, uint32_t& count)
{
    count = 0;
    if (const FRESULT problem = CheckAccess(file, FA_READ))
        return problem;
    // Whatever arrived before an error is still counted, and the position moves past it.
    if (sector_fat::IsOwnHandle(file.handle)) {
        const FRESULT problem = sector_fat::Read(file.handle, file.position, data, length, count);
        file.position += count;
        return problem;
    }
    const auto read = hfs_read(file.handle, file.position, data, length);
    if (!read)
        return FR_DISK_ERR;
    count = *read;
    // A short read marks the end, so the remembered size may shrink to the position reached; a
    // full read can only raise it.
    file.position += count;
    // The PC may have changed the file since it was opened, and a reader must still come to its end.
    file.size = count < length ? std::min(file.position, hfs_size(file.handle)) : std::max(file.size, file.position);
    return FR_OK;
}

FRESULT f_write(FIL& file, const void* data, uint32_t length, uint32_t& count)
{
    count = 0;
    if (const FRESULT problem = CheckAccess(file, FA_WRITE))
        return problem;
    FRESULT problem = FR_OK;
    if (sector_fat::IsOwnHandle(file.handle))
        problem = sector_fat::Write(file.handle, file.position, data, length, count);
    else
        count = hfs_write(file.handle, file.position, data, length);
    // The position moves by what was written, not by what was asked. FA_OPEN_APPEND only set the
    // starting position, so a later f_lseek can put writes anywhere in the file.
    file.position += count;
    file.size = std::max(file.size, file.position);
    return problem;
}

FRESULT f_lseek(FIL& file, uint32_t position)
{
    if (!file.handle)
        return FR_INVALID_OBJECT;
    // Only a writable file grows. The PC's file may already be longer than the remembered size:
    // with 100 remembered, 200 on the PC and a seek to 150, resizing would cut 50 bytes off, so
    // only the remembered size changes.
    if (position > file.size && (file.flags & FA_WRITE)) {
        if (sector_fat::IsOwnHandle(file.handle)) {
            if (const FRESULT problem = sector_fat::Extend(file.handle, position))
                return problem;
        } else if (position > hfs_size(file.handle) && !hfs_resize(file.handle, position)) {
            return FR_DENIED;
        }
        file.size = position;
    }
    // For a read-only file this is where a seek past the end stops: position 150 in a file of 100
    // becomes 100.
    file.position = std::min(position, file.size);
    return FR_OK;
}

FRESULT f_stat(const char* path, FILINFO& info)
{
    const Target target = Locate(path);
    if (target.OnUsb() && !target.problem)
        return sector_fat::Stat(target.path(), info);
    const Place place = FindEntry(target, FinalLink::Followed);
    if (place.problem)
        return place.problem;
    const auto entry = hfs_stat(place.on_host);
    if (!entry)
        return FR_NO_FILE;
    fill_info(info, *entry);
    return FR_OK;
}

FRESULT f_unlink(const char* path)
{
    const Target target = Locate(path);
    if (target.OnUsb() && !target.problem)
        return sector_fat::Remove(target.path());
    // FinalLink::Itself makes this remove a link and not what it points to. A folder that still
    // has entries can't be removed and gives FR_DENIED.
    const Place place = FindEntry(target, FinalLink::Itself);
    if (place.problem)
        return place.problem;
    return hfs_remove(place.on_host) ? FR_OK : FR_DENIED;
}

namespace {

// `replace` lets a file take the place of another file, in one step where the drive is a PC folder.
FRESULT Rename(const char* from, const char* to, bool replace)
{
    const Target source_target = Locate(from);
    const Target target_target = Locate(to);
    // Comes before either path's own problem, so two different volumes give FR_INVALID_DRIVE
    // whatever else is wrong.
    if (source_target.volume != target_target.volume)
        return FR_INVALID_DRIVE;
    if (source_target.OnUsb() && !source_target.problem && !target_target.problem) {
        FILINFO existing;
        // The existing file has to go first here, as sector_fat::Rename is given no wish to
        // replace. A directory in the way is refused and not removed.
        if (replace && sector_fat::Stat(target_target.path(), existing) == FR_OK) {
            if (existing.is_directory)
                return FR_EXIST;
            if (const FRESULT problem = sector_fat::Remove(target_target.path()))
                return problem;
        }
        return sector_fat::Rename(source_target.path(), target_target.path());
    }
    const Place source = FindEntry(source_target, FinalLink::Itself);
    const Place target = fat_resolve(target_target, FinalLink::Itself);
    if (source.problem || target.problem)
        return source.problem ? source.problem : target.problem;
    // Two paths that resolve to one host path are a respelling of the same name and pass even
    // without `replace`. Otherwise an existing target gives way only when both ends are files.
    if (hfs_exists(target.on_host) && target.on_host != source.on_host &&
        (!replace || hfs_is_folder(target.on_host) || hfs_is_folder(source.on_host)))
        return FR_EXIST;
    if (!target.HasParent())
        return FR_NO_PATH;
    // Taken from the path on the volume and not from the host path, since hfs_rename needs the
    // requested spelling when both host paths are equal.
    const std::string name = target.on_volume.substr(target.on_volume.rfind('/') + 1);
    return hfs_rename(source.on_host, target.on_host, name) ? FR_OK : FR_DENIED;
}

} // namespace

FRESULT f_rename(const char* from, const char* to)
{
    return Rename(from, to, false);
}

FRESULT f_replace(const char* from, const char* to)
{
    return Rename(from, to, true);
}

FRESULT f_mkdir(const char* path)
{
    const Target target = Locate(path);
    if (target.OnUsb() && !target.problem)
        return sector_fat::MakeDirectory(target.path());
    const Place place = fat_resolve(target);
    if (place.problem)
        return place.problem;
    // Tested before the parent, so an existing file or folder gives FR_EXIST. Only the last folder
    // of the path is created; those above it must be there.
    if (hfs_exists(place.on_host))
        return FR_EXIST;
    if (!place.HasParent())
        return FR_NO_PATH;
    return hfs_mkdir(place.on_host) ? FR_OK : FR_DENIED;
}

// A USB drive has no links.
bool f_is_link(const char* path)
{
    const Target target = Locate(path);
    if (target.OnUsb())
        return false;
    const Place place = FindEntry(target, FinalLink::Itself);
    return !place.problem && hfs_is_link(place.on_host);
}

FRESULT f_opendir(FatDirectory& directory, const char* path)
{
    const Target target = Locate(path);
    if (target.OnUsb() && !target.problem)
        return sector_fat::OpenDirectory(directory, target.path());
    const Place place = FindDirectory(target);
    // On failure `directory` keeps its old value. The second argument asks for the "." and ".."
    // entries, which the root goes without.
    if (!place.problem)
        directory = hfs_opendir(place.on_host, !place.IsRoot());
    return place.problem;
}

FRESULT f_readdir(FatDirectory directory, FILINFO& info)
{
    if (sector_fat::IsOwnHandle(directory))
        return sector_fat::ReadDirectory(directory, info);
    // The end of a listing and a number that was dropped look the same: FR_OK with an empty name.
    // Only number 0 is an error, so callers stop at the empty name.
    fill_info(info, hfs_readdir(directory).value_or(HostEntry{}));
    return directory ? FR_OK : FR_INVALID_OBJECT;
}

void f_closedir(FatDirectory& directory)
{
    const uint32_t handle = std::exchange(directory, 0);
    if (sector_fat::IsOwnHandle(handle))
        sector_fat::CloseDirectory(handle);
    else
        hfs_closedir(handle);
}

} // namespace fw
