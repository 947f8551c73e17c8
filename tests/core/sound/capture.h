// What a core played, as the PC's sound output wrote it into a WAV file, judged by sox.
#pragma once

#include <filesystem>
#include <string>

namespace test {

// Part of one side of a capture, as `sox ... stat` measures it.
struct SoundStat {
    double seconds = 0;
    double frequency = 0; // rough, from the zero crossings: for a clean tone, after a low-pass filter for a square
    double peak = 0;      // of full scale
    double rms = 0;
};

class Capture {
public:
    // Makes the next core that starts in this process write its sound there.
    explicit Capture(std::filesystem::path path);
    ~Capture();

    const std::filesystem::path& path() const { return path_; }

    // Seconds written so far; 0 before the file exists.
    double Seconds() const;

    // Side 1 is left, 2 right; a length of 0 takes the rest. `effects` go to sox before the measurement.
    SoundStat Stat(int side, double start = 0, double length = 0, const std::string& effects = "") const;

private:
    std::filesystem::path path_;
};

// Any sound file, the whole of one side.
SoundStat StatOfFile(const std::filesystem::path& path, int side, const std::string& effects = "");

// Runs sox with these arguments; throws when it fails.
void Sox(const std::string& arguments);

} // namespace test
