#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace test {

// A fresh folder that is removed, with all that it holds, when the object goes.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Writes a file and the folders above it. Both functions throw when they fail, which fails the test.
void PutFile(const std::filesystem::path& path, std::string_view contents);
std::string GetFile(const std::filesystem::path& path);

} // namespace test
