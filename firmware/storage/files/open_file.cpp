#include "firmware/storage/files/open_file.h"

#include <algorithm>

namespace fw {
namespace {

int FlashFlags(FileMode mode)
{
    switch (mode) {
    case FileMode::Input: break;
    case FileMode::Output: return LFS_O_WRONLY | LFS_O_CREAT | LFS_O_TRUNC;
    case FileMode::Append: return LFS_O_WRONLY | LFS_O_CREAT | LFS_O_APPEND;
    case FileMode::Random: return LFS_O_RDWR | LFS_O_CREAT;
    }
    return LFS_O_RDONLY;
}

} // namespace

int OpenFile::Open(const FilePath& path, FileMode mode)
{
    drive_ = path.drive();
    size_seen_ = 0;
    if (!OnFlash())
        return f_open(card_, path.WithDrive(), static_cast<int>(mode));
    if (const int code = lfs_file_open(flash_, path.c_str(), FlashFlags(mode)))
        return code;
    return mode == FileMode::Input ? 0 : Seek(Size());
}

int OpenFile::Close()
{
    if (!IsOpen())
        return 0;
    return OnFlash() ? lfs_file_close(flash_) : f_close(card_);
}

int OpenFile::Read(void* data, uint32_t length, uint32_t& count)
{
    if (!OnFlash())
        return f_read(card_, data, length, count);
    const int result = lfs_file_read(flash_, data, length);
    count = std::max(result, 0);
    if (count < length)
        size_seen_ = 0;
    return std::min(result, 0);
}

int OpenFile::Write(const void* data, uint32_t length)
{
    if (OnFlash())
        return length == 0 || lfs_file_write(flash_, data, length) >= 0 ? 0 : LFS_ERR_IO;
    uint32_t count;
    const FRESULT code = f_write(card_, data, length, count);
    return code == FR_OK && count < length ? FR_DENIED : code;
}

int OpenFile::Seek(uint32_t position)
{
    return OnFlash() ? std::min(lfs_file_seek(flash_, position), 0) : f_lseek(card_, position);
}

uint32_t OpenFile::Position() const
{
    return OnFlash() ? std::max(lfs_file_tell(flash_), 0) : card_.position;
}

uint32_t OpenFile::Size() const
{
    return OnFlash() ? std::max(lfs_file_size(flash_), 0) : card_.size;
}

bool OpenFile::AtEnd()
{
    if (!OnFlash() || Position() >= size_seen_)
        size_seen_ = Size();
    return Position() >= size_seen_;
}

} // namespace fw
