// Whole files, read and written safely.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The file's bytes, or nothing when it is no regular file or cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& path);

enum class FileAccess {
    Usual,     // as the file had it, or as the user's defaults say for a new one
    OwnerOnly, // for secrets
};

// Replaces the file so that a crash or a full disk leaves either the old contents or the new, never a mixture.
// A symbolic link keeps pointing at the file, and a read-only file is refused. After a failure errno tells why.
[[nodiscard]] bool WriteFileAtomically(const std::filesystem::path& path, std::string_view contents,
                                       FileAccess access = FileAccess::Usual);

// Deletes the temporary files that WriteFileAtomically leaves when its process is killed before the rename: in the
// folder and `depth` levels of folders below it, those whose process no longer runs. Links are never followed or
// deleted, and a folder of more than a hundred thousand entries is looked at only so far. Returns how many went.
int RemoveLeftoverTemporaryFiles(const std::filesystem::path& folder, int depth);

// A new name for a temporary file of this process, which RemoveLeftoverTemporaryFiles knows for one once the process
// has gone, in the buffer as a C string; false when the buffer is too short. For writers that are not
// WriteFileAtomically, such as the firmware's SAVE, and that allocate nothing.
bool NameTemporaryFile(std::span<char> name);

// Overwrites part of an existing file. False when the file is not exactly `file_size` bytes long, or cannot be written.
[[nodiscard]] bool PatchFile(const std::filesystem::path& path, size_t file_size, size_t offset,
                             std::string_view bytes);

// Bytes for a place in a file.
struct FilePiece {
    size_t offset;
    std::string_view bytes;
};

// Overwrites pieces of an existing file of `file_size` bytes so that a process killed meanwhile leaves either all of
// them or none, once FinishPatch has run at the next opening. The pieces go first into a journal after the file's
// end, then into their places, and the journal is cut away. Where the disk has no room for the journal the pieces are
// written in place without it. False, with errno, when the file is not that long or they could not be written.
// Nothing here waits for the disk, so a crash of the PC itself may still leave a mixture.
[[nodiscard]] bool PatchFileAtomically(const std::filesystem::path& path, size_t file_size,
                                       std::span<const FilePiece> pieces);

// Completes what a killed PatchFileAtomically left of its journal, or drops a journal that is not whole, so that the
// file is `file_size` bytes again. A file without a journal is left alone.
void FinishPatch(const std::filesystem::path& path, size_t file_size);

// These never throw: what cannot be examined is neither.
bool IsFile(const std::filesystem::path& path);
bool IsFolder(const std::filesystem::path& path);

// Creates the folder and those above it. True when it exists afterwards.
bool EnsureFolder(const std::filesystem::path& path);

} // namespace platform
