// Source text on its way from a file or the console to the program store.
#pragma once

#include <span>
#include <string_view>

namespace fw {

// Kept a C string throughout. "Not enough memory" when it is full.
class ProgramTextBuffer {
public:
    explicit ProgramTextBuffer(std::span<char> storage, bool crunch = false);

    const char* c_str() const { return storage_.data(); }
    bool empty() const { return end_ == storage_.data(); }

    void Append(std::string_view text);

    // The "'#" line that tells where the text behind it came from.
    void AppendHeader(std::string_view path);

    // Takes a byte as it arrived: a tab becomes a space, and others that cannot be in a program are dropped.
    // Returns the character that it stands for, even if crunching left it out; 0 for none.
    char Receive(int byte);

private:
    void Reserve(size_t count) const;

    std::span<char> storage_;
    char* end_;
    bool crunch_;
};

} // namespace fw
