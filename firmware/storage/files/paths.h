// The drives, their current directories, and the way from a name that a program gives to a full path.
// Firmware thread only, like all of this folder.
#pragma once

#include "firmware/editions/edition.h"

#include <cstdint>
#include <string_view>

namespace fw {

enum class Drive : uint8_t {
    A, // the flash file store
    B, // the SD card
    C, // a USB drive, in the editions that have one
};

// The edition's own: code that the build compiles once for every edition cannot see it.
#ifdef QUILLON_EDITION
constexpr int kDriveCount = kEdition.has_usb_drive ? 3 : 2;
#endif

constexpr char DriveLetter(Drive drive)
{
    return static_cast<char>('A' + static_cast<int>(drive));
}

// The user's current drive, which only DRIVE changes. Everything else carries its drive in a FilePath, so an error
// leaves nothing to put back.
extern Drive CurrentDrive;

constexpr int kMaxPathLength = 127;

// A folded path, absolute on its drive: "/" or "/games/old". Plain data, safe in frames that an error crosses.
class FilePath {
public:
    constexpr FilePath() = default;
    constexpr explicit FilePath(Drive drive) : drive_(drive) {}

    Drive drive() const { return drive_; }
    const char* c_str() const { return text_ + kPrefixLength; }
    bool IsRoot() const { return c_str()[1] == 0; }

    // With the drive in front: "A:/games/old". Every routine that takes a name takes this.
    const char* WithDrive() const;

    // The last component; empty for the root.
    const char* Name() const;
    FilePath Parent() const;

    // `path` taken from here, or from the root when it starts with "/". Raises "Pathname > 127 characters".
    FilePath operator/(std::string_view path) const;
    bool CanAppend(std::string_view name) const;

    // The drives ignore letter case.
    bool operator==(const FilePath& other) const;

private:
    static constexpr int kPrefixLength = 2;

    Drive drive_ = Drive::A;
    char text_[kPrefixLength + kMaxPathLength + 1] = {DriveLetter(drive_), ':', '/'};
};

// The drive that a name means: the one of its prefix ("B:" or "B:/..."), else `otherwise`. Raises "Invalid disk".
Drive drivecheck(std::string_view name, Drive otherwise = CurrentDrive);

// The full path of a file's or directory's name, which is relative to its drive's current directory.
FilePath getfullfilename(std::string_view name, Drive otherwise = CurrentDrive);

// A name whose last component is a pattern, as FILES, KILL, COPY and DIR$ take it. An empty pattern becomes "*".
struct FilePattern {
    FilePath directory;
    char pattern[kMaxPathLength + 1];
};
FilePattern splitfilepath(std::string_view name);

const FilePath& CurrentDirectory(Drive drive = CurrentDrive);

// Makes an existing directory the current one of its drive. A failure is a file error and changes nothing.
void qln_fw_chdir(const FilePath& directory);

// After a card was mounted: stays in the drive's current directory if this card has it, else goes to the root.
void ReenterCurrentDirectory(Drive drive);

// CWD$, in temporary memory.
const char* GetCWD();

bool HasExtension(std::string_view name);

// `name` lies in a buffer of 256 bytes, as every string argument does. The extension includes its dot.
void AppendDefaultExtension(char* name, const char* extension);

} // namespace fw
