// One open file, on either file system. The results are file-system codes; nothing here raises.
#pragma once

#include "firmware/sim/drives/fat.h"
#include "firmware/sim/drives/lfs.h"
#include "firmware/storage/files/file_table.h"

namespace fw {

class OpenFile {
public:
    int Open(const FilePath& path, FileMode mode);
    int Close();
    bool IsOpen() const { return OnFlash() ? flash_.handle : card_.handle; }
    Drive drive() const { return drive_; }

    int Read(void* data, uint32_t length, uint32_t& count);
    int Write(const void* data, uint32_t length); // a short write is an error
    int Seek(uint32_t position);
    uint32_t Position() const;
    uint32_t Size() const;
    bool AtEnd();

private:
    bool OnFlash() const { return drive_ == Drive::A; }

    Drive drive_ = Drive::A;
    lfs_file_t flash_{};
    FIL card_{};
    uint32_t size_seen_ = 0; // spares a reader on A: from asking the PC before every byte
};

} // namespace fw
