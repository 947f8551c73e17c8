// The `.cases` format, which tests/README.md describes.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test {

struct Case {
    std::string name;
    int line = 0;

    std::vector<std::string> engines;
    std::string difference; // what keeps a case that names one engine off the other, as tests/README.md lists it
    std::vector<std::string> editions = {"rp2350"};
    std::string board = "CorvalisRP2350";
    bool ignores_leading_blank_lines = false;

    std::map<std::string, std::string> files;
    std::string setup;
    std::string program;
    std::string input;
    std::string output;
    std::string error;
    std::string session;
};

// Throws on a line that it does not understand, and on a program that runs on one engine without naming the
// difference that keeps it off the other.
std::vector<Case> ReadCases(const std::filesystem::path& path);

// Nothing when the texts agree, else a report of the first difference.
std::optional<std::string> CompareOutput(std::string_view expected, std::string_view actual,
                                         bool ignores_leading_blank_lines = false);

} // namespace test
