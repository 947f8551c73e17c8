// A library loaded at run time.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

class SharedLibrary {
public:
    // Null, with the reason in `error`, when the file is no whole library for this machine.
    static std::unique_ptr<SharedLibrary> Load(const std::filesystem::path& path, std::string& error);

    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Sets the pointer to the exported function, or to null.
    template <class Function>
    void Bind(const char* name, Function*& function) const
    {
        function = reinterpret_cast<Function*>(Find(name));
    }

private:
    explicit SharedLibrary(void* handle) : handle_(handle) {}
    void* Find(const char* name) const;

    void* handle_;
};

} // namespace platform
