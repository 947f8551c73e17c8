/*
 * Loads a shared library and looks up symbols in it, with the handle closed when the object goes.
 * The file's segment table is checked against its length before the dynamic loader touches it, and
 * failures come back as a text for the user.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>
#include <elf.h>
#include <fstream>

namespace platform {
namespace {

template <class Record>
bool ReadAt(std::ifstream& file, uint64_t offset, Record& record)
{
    return bool(file.seekg(static_cast<std::streamoff>(offset)).read(reinterpret_cast<char*>(&record), sizeof record));
}

// dlopen maps the segments unchecked, and touching one that lies beyond the end of the file ends the process.
// Every other kind of damage is left for dlopen to report.
bool IsCutShort(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    Elf64_Ehdr header;
    // Anything but a 64-bit ELF file goes on to dlopen, which has the better message.
    if (!ReadAt(file, 0, header) || std::string_view(reinterpret_cast<char*>(header.e_ident), SELFMAG) != ELFMAG ||
        header.e_ident[EI_CLASS] != ELFCLASS64)
        return false;

    std::error_code ignored;
    // On failure this is the largest value, so no segment seems to lie beyond the end.
    const uintmax_t size = std::filesystem::file_size(path, ignored);
    for (int index = 0; index < header.e_phnum; ++index) {
        Elf64_Phdr segment;
        // The offset is compared first so that the subtraction cannot wrap. In a file of 1,000
        // bytes, a segment of 200 at 900 is cut short, as only 100 remain.
        if (!ReadAt(file, header.e_phoff + index * sizeof segment, segment) || segment.p_offset > size ||
            segment.p_filesz > size - segment.p_offset)
            return true;
    }
    return false;
}

} // namespace

std::unique_ptr<SharedLibrary> SharedLibrary::Load(const std::filesystem::path& path, std::string& error)
{
    if (IsCutShort(path)) {
        error = "the file is incomplete";
        return nullptr;
    }
    // RTLD_NOW makes a missing symbol fail here, not at its first call.
    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
        return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle));

    // Must follow the failed dlopen directly, as another dl call could replace the message.
    error = dlerror();
    if (const std::string named = path.string() + ": "; error.starts_with(named))
        error.erase(0, named.size());
    return nullptr;
}

SharedLibrary::~SharedLibrary()
{
    // Pointers from Find must not be used after this.
    dlclose(handle_);
}

void* SharedLibrary::Find(const char* name) const
{
    return dlsym(handle_, name);
}

} // namespace platform
