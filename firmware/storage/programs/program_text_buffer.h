// Source text on its way from a file or the console to the program store.
#pragma once

#include <span>
#include <string_view>

namespace fw {

// Kept a C string throughout. "Not enough memory" when it is full, unless it was told to drop what does not fit: text
// that arrives on the console must be read up to its end even then, or the rest would run as typed commands.
class ProgramTextBuffer {
public:
    enum class WhenFull { Raise, Drop };

    explicit ProgramTextBuffer(std::span<char> storage, bool crunch = false, WhenFull when_full = WhenFull::Raise);

    const char* c_str() const { return storage_.data(); }
    bool empty() const { return end_ == storage_.data(); }
    bool overflowed() const { return overflowed_; } // something was dropped

    void Append(std::string_view text);

    // The "'#" line that tells where the text behind it came from.
    void AppendHeader(std::string_view path);

    // Takes a byte as it arrived: a tab becomes a space, and others that cannot be in a program are dropped.
    // Returns the character that it stands for, even if crunching or a full buffer left it out; 0 for none.
    char Receive(int byte);

private:
    // Whether `count` more bytes fit.
    bool Reserve(size_t count);

    std::span<char> storage_;
    char* end_;
    bool crunch_;
    WhenFull when_full_;
    bool overflowed_ = false;
};

} // namespace fw
