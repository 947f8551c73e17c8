// Where the tests find what this build made.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// AddressSanitizer makes what it checks several times slower: a test that races the simulated clock allows for that.
#ifdef __SANITIZE_ADDRESS__
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

std::filesystem::path SourceFolder();

// The folder with quillon, commands/ and x64/.
std::filesystem::path BuiltProgramFolder();

// A program of tests/drivers, such as "run_host".
std::filesystem::path DriverPath(std::string_view name);

// A development build may hold only some editions, or no host; tests of the others are skipped there.
std::vector<std::string> BuiltEditions();
bool IsEditionBuilt(std::string_view edition);
bool IsHostBuilt();

// Lets this process and its children run with no display, no sound device, no waits for hardware to settle and
// their temporary files in memory. What the caller's environment already says is kept.
void UseTestEnvironment();

} // namespace test
